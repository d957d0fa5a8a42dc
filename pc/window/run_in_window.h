#pragma once
// The program in a window of its own.
#include <functional>

#include "pc/machine.h"

namespace pc::window {

// Runs the program with the machine shown in a window and returns its exit code. Closing the
// window ends the run as Ctrl+Break does (exit code 255). A run that ends by itself leaves its
// last picture up, as a DOS prompt would, until a key is pressed or the window is closed.
// Without a display to open the window on, says so on stderr and returns 1.
int Run(Machine& machine, const std::function<int()>& program);

}  // namespace pc::window
