#pragma once
#include <functional>

#include "pc/machine.h"

namespace pc {

// Runs the program with the machine shown in the terminal on standard input and output, and
// returns its exit code. The terminal is given back as it was found on every way out.
int RunInTerminal(Machine& machine, const std::function<int()>& program);

}  // namespace pc
