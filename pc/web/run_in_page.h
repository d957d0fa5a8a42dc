#pragma once
// The program on the browser page.
#include <functional>

#include "pc/machine.h"

namespace pc::web {

// Runs the program on the page and returns its exit code; `tick` is the timer tick, run on the
// audio clock. The last picture stays on the canvas.
int Run(Machine& machine, void (*tick)(), const std::function<int()>& program);

}  // namespace pc::web
