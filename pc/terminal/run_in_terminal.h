#pragma once
// The program in the terminal it was started from.
#include <functional>

#include "pc/machine.h"

namespace pc::terminal {

// Runs the program with the machine shown in the terminal on standard input and output, and
// returns its exit code. The terminal is given back as it was found on every way out, with the
// page as it was at the end left above the shell's prompt.
// `hold_sound` pauses the music (true) and lets it go on (false) while the machine is held.
int Run(Machine& machine, const std::function<int()>& program,
        const std::function<void(bool held)>& hold_sound = {});

}  // namespace pc::terminal
