#include "pc/line/line_output.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace pc::line {

LineOutput::LineOutput(int fd, bool socket) : fd_(fd), socket_(socket) {}

void LineOutput::Write() {
    while (open_ && done_ < queue_.size()) {
        const char* data = queue_.data() + done_;
        const std::size_t size = queue_.size() - done_;
        const ssize_t n =
            socket_ ? send(fd_, data, size, MSG_DONTWAIT | MSG_NOSIGNAL) : write(fd_, data, size);
        if (n > 0) {
            done_ += static_cast<std::size_t>(n);
            bytes_written_ += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The line is busy: poll() says when it is not.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        open_ = false;  // EPIPE, ECONNRESET, EIO: nobody reads any more
    }
    queue_.clear();
    done_ = 0;
}

void LineOutput::Drain(Time timeout) {
    // Real time: the machine's clock may be held, and a line that never takes the rest must
    // still not keep the run from ending.
    const std::int64_t give_up = SteadyNanos() + timeout;
    Write();
    while (Pending() && SteadyNanos() < give_up) {
        pollfd p{fd_, POLLOUT, 0};
        poll(&p, 1, 50);
        Write();
    }
}

void LineOutput::ReplaceUnsent(std::string bytes) {
    queue_ = std::move(bytes);
    done_ = 0;
}

}  // namespace pc::line
