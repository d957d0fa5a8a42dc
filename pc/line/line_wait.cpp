/*
 * Joins a line's input and output into one wait and one test for its loss.
 */
#include "pc/line/line_wait.h"

#include "pc/host.h"

namespace pc::line {

void WaitOnLine(const LineInput& input, const LineOutput& output, bool signals, Time timeout) {
    // Idle output is passed as null, since a line with room would end the wait at once.
    WaitOnChannels(input.open() ? &input.channel() : nullptr,
                   output.Pending() ? &output.channel() : nullptr, signals, timeout);
}

void EndIfLineGone(const LineInput& input, const LineOutput& output, const KeyQueue& queue,
                   const Machine& machine) {
    if ((!input.open() || !output.open()) && queue.Empty() && machine.keyboard.Empty() &&
        !machine.break_pending)
        throw RunEnd{kBreakExitCode};
}

}  // namespace pc::line
