// The output queue of a host on a line: what a busy line does not take waits for it, and a line
// whose reader is gone is given up without the process being signalled.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "pc/line/line_output.h"

namespace {

using pc::line::LineOutput;

// The two ends of a line: `write` for the host, `read` for whoever is at the other end.
struct Line {
    int write = -1, read = -1;
    bool socket = false;

    explicit Line(bool as_socket) : socket(as_socket) {
        int fds[2];
        if (socket) {
            // Left blocking, as a caller's socket is handed over: send() must not wait anyway.
            EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
            const int size = 4096;
            setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
            write = fds[0];
            read = fds[1];
        } else {
            EXPECT_EQ(pipe2(fds, O_NONBLOCK), 0);
            fcntl(fds[1], F_SETPIPE_SZ, 4096);
            read = fds[0];
            write = fds[1];
        }
        fcntl(read, F_SETFL, fcntl(read, F_GETFL) | O_NONBLOCK);
    }
    ~Line() {
        for (int fd : {write, read})
            if (fd >= 0) close(fd);
    }
    void CloseReader() {
        close(read);
        read = -1;
    }
    std::string Take() {
        std::string all;
        char buffer[1024];  // less than a write gives, so the line fills again in between
        const ssize_t n = ::read(read, buffer, sizeof buffer);
        if (n > 0) all.assign(buffer, static_cast<std::size_t>(n));
        return all;
    }
};

// SIGPIPE as a test wants it, put back as it was afterwards.
struct PipeSignal {
    struct sigaction saved {};
    explicit PipeSignal(void (*handler)(int)) {
        struct sigaction action {};
        action.sa_handler = handler;
        sigaction(SIGPIPE, &action, &saved);
    }
    ~PipeSignal() { sigaction(SIGPIPE, &saved, nullptr); }
};

std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i * 7 % 26);
    return bytes;
}

// A reader slower than the host: a write is cut short, and the rest goes out later, in order
// and whole.
TEST(LineOutput, WhatABusyLineDoesNotTakeGoesOutLater) {
    for (const bool socket : {false, true}) {
        SCOPED_TRACE(socket ? "socket" : "pipe");
        Line line(socket);
        LineOutput output({line.write, socket});
        const std::string sent = Pattern(100'000);
        output.queue() = sent;
        output.Write();
        ASSERT_TRUE(output.Pending()) << "the line took everything at once";
        EXPECT_LT(output.bytes_written(), sent.size());
        EXPECT_EQ(output.Taken(), std::string_view(sent).substr(0, output.bytes_written()));
        output.queue() += "end";  // built meanwhile: behind what waits
        std::string got;
        for (int round = 0; round < 100'000 && output.Pending(); ++round) {
            got += line.Take();
            output.Write();
        }
        EXPECT_TRUE(output.Ready());
        for (std::string more = line.Take(); !more.empty(); more = line.Take()) got += more;
        EXPECT_EQ(got.size(), sent.size() + 3);
        EXPECT_TRUE(got == sent + "end") << "the bytes arrived out of order";
        EXPECT_EQ(output.bytes_written(), sent.size() + 3);
    }
}

// A line whose reader has gone is given up: nothing waits for it any more. The pipe is written
// as the run has SIGPIPE ignored; the socket with SIGPIPE as it comes, which would end the test
// if sending raised it.
TEST(LineOutput, AReaderGoneEndsTheOutput) {
    for (const bool socket : {false, true}) {
        SCOPED_TRACE(socket ? "socket" : "pipe");
        PipeSignal signal(socket ? SIG_DFL : SIG_IGN);
        Line line(socket);
        LineOutput output({line.write, socket});
        output.queue() = "first";
        output.Write();
        EXPECT_TRUE(output.Ready());
        line.CloseReader();
        output.queue() += Pattern(10'000);
        output.Write();
        EXPECT_FALSE(output.open());
        EXPECT_FALSE(output.Pending());
        EXPECT_EQ(output.bytes_written(), 5u);
        output.queue() += "more";
        output.Drain(pc::Millis(60'000));  // returns at once: there is nobody to wait for
        EXPECT_EQ(output.bytes_written(), 5u);
    }
}

}  // namespace
