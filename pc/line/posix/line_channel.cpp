#include "pc/line/line_channel.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "pc/line/signals.h"

namespace pc::line {

void PrepareSockets() {}

struct InputChannel::State {
    int fd;
};

struct OutputChannel::State {
    LineEnd end;
};

InputChannel::InputChannel(LineEnd end) : state_(new State{end.fd}) {}
InputChannel::~InputChannel() = default;

std::ptrdiff_t InputChannel::ReadNow(char* buffer, std::size_t size) {
    pollfd p{state_->fd, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || (p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0) return 0;
    const ssize_t n = read(state_->fd, buffer, size);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
    return n > 0 ? n : -1;  // end of input, a closed socket, or a line hung up (EIO)
}

// A terminal's keys come as its bytes.
void InputChannel::TakeKeys(std::vector<KeyEvent>&) {}

OutputChannel::OutputChannel(LineEnd end) : state_(new State{end}) {}
OutputChannel::~OutputChannel() = default;

std::ptrdiff_t OutputChannel::WriteNow(const char* data, std::size_t size) {
    const LineEnd& end = state_->end;
    for (;;) {
        // A socket is written with send(), so that a caller gone is an error and no SIGPIPE,
        // and a blocking one does not block; anything else is a non-blocking descriptor.
        const ssize_t n = end.socket ? send(end.fd, data, size, MSG_DONTWAIT | MSG_NOSIGNAL)
                                     : write(end.fd, data, size);
        if (n > 0) return n;
        if (n < 0 && errno == EINTR) continue;
        // The line is busy: poll() says when it is not.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        return -1;  // EPIPE, ECONNRESET, EIO: nobody reads any more
    }
}

bool OutputChannel::Writing() const {
    return false;
}

void OutputChannel::WaitForRoom(Time timeout) const {
    pollfd p{state_->end.fd, POLLOUT, 0};
    poll(&p, 1, static_cast<int>(timeout / 1'000'000));
}

void WaitOnChannels(const InputChannel* input, const OutputChannel* output, bool signals,
                    Time timeout) {
    pollfd fds[3];
    nfds_t count = 0;
    if (input) fds[count++] = {input->state_->fd, POLLIN, 0};
    if (output) fds[count++] = {output->state_->end.fd, POLLOUT, 0};
    const nfds_t wake = count;
    if (signals && SignalWake() >= 0) fds[count++] = {static_cast<int>(SignalWake()), POLLIN, 0};
    timespec ts{};
    if (timeout >= 0) {
        ts.tv_sec = static_cast<time_t>(timeout / 1'000'000'000);
        ts.tv_nsec = static_cast<long>(timeout % 1'000'000'000);
    }
    if (ppoll(fds, count, timeout >= 0 ? &ts : nullptr, nullptr) > 0 && wake < count &&
        (fds[wake].revents & POLLIN))
        DrainSignalWake();
}

}  // namespace pc::line
