#pragma once
// The program as a door of a bulletin board: the caller's line is standard input and output,
// or the telnet socket a DOOR32.SYS names.
#include <functional>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace pc::door {

// A door run is asked for: the command line names a drop file, or TERM is "ansi-bbs", what
// boards set for their doors.
bool DoorRequested(const std::vector<std::string>& arguments);

// Runs the program for the caller and returns its exit code; `after` gives code page 437 text
// to send once the run has given the screen back. A caller without ANSI gets a line that says
// so, and the exit code is 1.
int Run(Machine& machine, const std::vector<std::string>& arguments,
        const std::function<int()>& program, const std::function<std::string()>& after);

}  // namespace pc::door
