/*
 * Packs the descriptors in use into one poll set and sleeps on it once.
 */
#include "pc/terminal/line_wait.h"

#include <poll.h>

#include <ctime>

#include "pc/terminal/signals.h"

namespace pc::terminal {

void WaitOnLine(int in_fd, int out_fd, bool signals, Time timeout) {
    pollfd fds[3];
    nfds_t count = 0;
    if (in_fd >= 0) fds[count++] = {in_fd, POLLIN, 0};
    if (out_fd >= 0) fds[count++] = {out_fd, POLLOUT, 0};
    // The wake entry's index, 0 to 2; without that entry count stays equal to it and fds[wake] is
    // not read.
    const nfds_t wake = count;
    if (signals && SignalWakeFd() >= 0) fds[count++] = {SignalWakeFd(), POLLIN, 0};
    timespec ts{};
    if (timeout >= 0) {
        // 1'500'000'000 ns becomes 1 s and 500'000'000 ns.
        ts.tv_sec = static_cast<time_t>(timeout / 1'000'000'000);
        ts.tv_nsec = static_cast<long>(timeout % 1'000'000'000);
    }
    if (ppoll(fds, count, timeout >= 0 ? &ts : nullptr, nullptr) > 0 && wake < count &&
        (fds[wake].revents & POLLIN))
        DrainSignalWake();
}

}  // namespace pc::terminal
