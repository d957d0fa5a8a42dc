/*
 * Sleeps until the line or a signal needs service or time runs out, and ends the run of a closed
 * line.
 */
#include "pc/line/line_wait.h"

#include <poll.h>

#include <ctime>

#include "pc/host.h"
#include "pc/line/signals.h"

namespace pc::line {

void WaitOnLine(const LineInput& input, const LineOutput& output, bool signals, Time timeout) {
    pollfd fds[3];
    nfds_t count = 0;
    if (input.WaitFd() >= 0) fds[count++] = {input.WaitFd(), POLLIN, 0};
    if (output.WaitFd() >= 0) fds[count++] = {output.WaitFd(), POLLOUT, 0};
    // Index the wake descriptor gets if added; otherwise it equals count and the check after
    // ppoll() skips it.
    const nfds_t wake = count;
    if (signals && SignalWakeFd() >= 0) fds[count++] = {SignalWakeFd(), POLLIN, 0};
    timespec ts{};
    // Negative means no limit; 1'500'000'000 splits into 1 s and 500'000'000 ns.
    if (timeout >= 0) {
        ts.tv_sec = static_cast<time_t>(timeout / 1'000'000'000);
        ts.tv_nsec = static_cast<long>(timeout % 1'000'000'000);
    }
    if (ppoll(fds, count, timeout >= 0 ? &ts : nullptr, nullptr) > 0 && wake < count &&
        (fds[wake].revents & POLLIN))
        DrainSignalWake();
}

void EndIfLineGone(const LineInput& input, const LineOutput& output, const KeyQueue& queue,
                   const Machine& machine, int exit_code) {
    // Unread keys or a pending break put the end off to a later call.
    if ((!input.open() || !output.open()) && queue.Empty() && machine.keyboard.Empty() &&
        !machine.break_pending)
        throw RunEnd{exit_code};
}

}  // namespace pc::line
