#pragma once
// The one wait of a host on a line (a terminal, a caller's socket): until input comes, the line
// has room for output, a signal comes, or the time is up.
#include "pc/clock.h"
#include "pc/key_queue.h"
#include "pc/line/line_input.h"
#include "pc/line/line_output.h"
#include "pc/machine.h"

namespace pc::line {

// Waits for input while the input is open and for room while output waits for it, a signal when
// `signals` (the handlers of signals.h are in), or `timeout` ns (< 0: no limit). The signals
// themselves are read from their flags afterwards.
void WaitOnLine(const LineInput& input, const LineOutput& output, bool signals, Time timeout);

// Ends the run as a break does (kBreakExitCode) once the line is gone either way and every key
// read before has been taken by the program.
void EndIfLineGone(const LineInput& input, const LineOutput& output, const KeyQueue& queue,
                   const Machine& machine);

// The sooner of two waits, each < 0 for none.
constexpr Time SoonerWait(Time a, Time b) {
    return a < 0 ? b : b < 0 ? a : a < b ? a : b;
}

}  // namespace pc::line
