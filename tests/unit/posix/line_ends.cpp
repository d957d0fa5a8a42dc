#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "line_ends.h"

namespace test_line {

struct Ends {
    bool socket;
    struct sigaction pipe_signal {};  // as it was before the line
    int host_read = -1, host_write = -1, peer_read = -1, peer_write = -1;
};

TestLine::TestLine(bool socket, bool small) : ends_(new Ends{socket}) {
    // A pipe is written as the run has SIGPIPE ignored; a socket with SIGPIPE as it comes,
    // which would end the test if sending raised it.
    struct sigaction action {};
    action.sa_handler = socket ? SIG_DFL : SIG_IGN;
    sigaction(SIGPIPE, &action, &ends_->pipe_signal);
    if (socket) {
        int fds[2];
        socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
        if (small) {
            const int size = 4096;
            setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
        }
        // Left blocking, as a caller's socket is handed over.
        ends_->host_read = ends_->host_write = fds[0];
        ends_->peer_read = ends_->peer_write = fds[1];
    } else {
        int in[2], out[2];
        pipe(in);
        pipe(out);
        if (small) fcntl(out[1], F_SETPIPE_SZ, 4096);
        ends_->host_read = in[0];
        ends_->peer_write = in[1];
        ends_->peer_read = out[0];
        ends_->host_write = out[1];
        // The host's output made non-blocking, as the line session does.
        fcntl(out[1], F_SETFL, fcntl(out[1], F_GETFL) | O_NONBLOCK);
    }
    fcntl(ends_->peer_read, F_SETFL, fcntl(ends_->peer_read, F_GETFL) | O_NONBLOCK);
}

TestLine::~TestLine() {
    PeerHangUp();
    close(ends_->host_read);
    if (!ends_->socket) close(ends_->host_write);
    sigaction(SIGPIPE, &ends_->pipe_signal, nullptr);
    delete ends_;
}

pc::line::LineEnd TestLine::host_in() const {
    return {ends_->host_read, ends_->socket};
}
pc::line::LineEnd TestLine::host_out() const {
    return {ends_->host_write, ends_->socket};
}

std::string TestLine::PeerRead() {
    char buffer[1024];
    const ssize_t n = ends_->peer_read >= 0 ? read(ends_->peer_read, buffer, sizeof buffer) : -1;
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

void TestLine::PeerWrite(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(ends_->peer_write, bytes.data(), bytes.size());
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void TestLine::PeerHangUp() {
    if (ends_->peer_read >= 0) close(ends_->peer_read);
    if (!ends_->socket && ends_->peer_write >= 0) close(ends_->peer_write);
    ends_->peer_read = ends_->peer_write = -1;
}

}  // namespace test_line
