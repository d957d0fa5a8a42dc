/*
 * Makes both ends of a line inside one test process, either as a TCP connection over loopback or
 * as a pair of anonymous pipes. The code under test gets the host's end through host_in and
 * host_out, while the test plays the far side with PeerRead, PeerWrite and PeerHangUp. All of them
 * work on one Ends record, whose socket flag picks the handles in use. PeerRead does not wait for
 * data, but PeerWrite waits for room.
 */
#include <winsock2.h>
// After winsock2.h, which must come before windows.h.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "line_ends.h"

namespace test_line {

// Only the handles of the chosen kind are filled in; the others keep their invalid values. A peer
// handle also goes back to its invalid value after a hang-up.
struct Ends {
    bool socket;
    SOCKET host = INVALID_SOCKET, peer = INVALID_SOCKET;
    int host_read = -1, host_write = -1;  // descriptors of the pipes' host ends
    HANDLE peer_read = nullptr, peer_write = nullptr;
};

TestLine::TestLine(bool socket, bool small) : ends_(new Ends{socket}) {
    if (socket) {
        pc::line::PrepareSockets();
        const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        // The port stays 0, so bind picks a free one; getsockname then writes it into address,
        // where connect below finds it.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int size = sizeof address;
        bind(listener, reinterpret_cast<sockaddr*>(&address), size);
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
        listen(listener, 1);
        // Not overlapped and blocking, as a board's accept() gives it.
        ends_->host = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, 0);
        if (small) {
            const int buffer = 4096;
            setsockopt(ends_->host, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&buffer),
                       sizeof buffer);
        }
        // One thread can do both: connect completes against the listener's backlog, before accept
        // is called.
        connect(ends_->host, reinterpret_cast<sockaddr*>(&address), size);
        ends_->peer = accept(listener, nullptr, nullptr);
        closesocket(listener);
        // Only the peer's end stops blocking, so that PeerRead can return at once when nothing has
        // come.
        u_long on = 1;
        ioctlsocket(ends_->peer, FIONBIO, &on);
        if (small) {
            const int buffer = 4096;
            setsockopt(ends_->peer, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&buffer),
                       sizeof buffer);
        }
    } else {
        // Named from the host's side: the peer writes into in_write what the host reads from
        // in_read, and the out pipe runs the other way.
        HANDLE in_read, in_write, out_read, out_write;
        CreatePipe(&in_read, &in_write, nullptr, 0);
        CreatePipe(&out_read, &out_write, nullptr, small ? 4096 : 0);
        // The descriptor takes the handle over, so the destructor closes these two with _close
        // alone and never with CloseHandle.
        ends_->host_read = _open_osfhandle(reinterpret_cast<intptr_t>(in_read), _O_BINARY);
        ends_->host_write = _open_osfhandle(reinterpret_cast<intptr_t>(out_write), _O_BINARY);
        ends_->peer_write = in_write;
        ends_->peer_read = out_read;
    }
}

TestLine::~TestLine() {
    PeerHangUp();
    if (ends_->socket) {
        closesocket(ends_->host);
    } else {
        _close(ends_->host_read);
        _close(ends_->host_write);
    }
    delete ends_;
}

// A socket carries both directions, so host_in and host_out give the same one; pipes have a
// descriptor for each.
pc::line::LineEnd TestLine::host_in() const {
    if (ends_->socket) return {static_cast<int>(ends_->host), true};
    return {ends_->host_read, false};
}
pc::line::LineEnd TestLine::host_out() const {
    if (ends_->socket) return {static_cast<int>(ends_->host), true};
    return {ends_->host_write, false};
}

// Takes at most 1024 bytes a call. An empty string may mean that nothing is waiting, that the line
// has ended or that the read failed.
std::string TestLine::PeerRead() {
    char buffer[1024];
    if (ends_->socket) {
        const int n =
            ends_->peer != INVALID_SOCKET ? recv(ends_->peer, buffer, sizeof buffer, 0) : -1;
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    }
    // Peeked first, since ReadFile on an empty pipe would block the test.
    DWORD waiting = 0, n = 0;
    if (!ends_->peer_read ||
        !PeekNamedPipe(ends_->peer_read, nullptr, 0, nullptr, &waiting, nullptr) || waiting == 0)
        return {};
    if (!ReadFile(ends_->peer_read, buffer, sizeof buffer < waiting ? sizeof buffer : waiting, &n,
                  nullptr))
        return {};
    return std::string(buffer, n);
}

// Sends everything, in pieces if need be. While the line is full it waits for the host to read, so
// a single thread that writes more than the line holds before letting the host read would hang. On
// any other error it returns with the rest unsent.
void TestLine::PeerWrite(std::string_view bytes) {
    while (!bytes.empty()) {
        if (ends_->socket) {
            const int n = send(ends_->peer, bytes.data(), static_cast<int>(bytes.size()), 0);
            if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) {
                Sleep(1);
                continue;
            }
            if (n <= 0) return;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else {
            DWORD n = 0;
            if (!WriteFile(ends_->peer_write, bytes.data(), static_cast<DWORD>(bytes.size()), &n,
                           nullptr))
                return;
            bytes.remove_prefix(n);
        }
    }
}

// Resetting the handles makes a second call harmless, which the destructor relies on when a test
// has already hung up.
void TestLine::PeerHangUp() {
    if (ends_->socket) {
        if (ends_->peer != INVALID_SOCKET) closesocket(ends_->peer);
        ends_->peer = INVALID_SOCKET;
        return;
    }
    if (ends_->peer_read) CloseHandle(ends_->peer_read);
    if (ends_->peer_write) CloseHandle(ends_->peer_write);
    ends_->peer_read = ends_->peer_write = nullptr;
}

}  // namespace test_line
