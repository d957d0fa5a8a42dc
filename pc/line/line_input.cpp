#include "pc/line/line_input.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace pc::line {

LineInput::LineInput(int fd, Time escape_timeout)
    : fd_(fd), escape_timeout_(escape_timeout), last_input_at_(SteadyNanos()) {}

void LineInput::Read(const std::function<void(std::string_view)>& take) {
    while (open_) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0 || (p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0)
            break;
        char buffer[4096];
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) break;
        if (n <= 0) {
            open_ = false;  // end of input, a closed socket, or a line hung up (EIO)
            break;
        }
        take(std::string_view(buffer, static_cast<std::size_t>(n)));
        last_input_at_ = SteadyNanos();
        if (static_cast<std::size_t>(n) < sizeof buffer) break;
    }
}

// Real time: a lone Esc typed while a machine's clock is held is told from a sequence as ever.
void LineInput::TimeOutEscape(InputDecoder& decoder, std::vector<KeyEvent>& keys) const {
    if (decoder.Pending() && (!open_ || SteadyNanos() - last_input_at_ >= escape_timeout_))
        decoder.TimedOut(keys);
}

Time LineInput::EscapeWait(const InputDecoder& decoder) const {
    if (!decoder.Pending() || !open_) return -1;
    return std::max<Time>(0, last_input_at_ + escape_timeout_ - SteadyNanos());
}

}  // namespace pc::line
