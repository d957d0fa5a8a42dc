// The line session on a pseudo-terminal: raw mode while the run has the line, the modes as
// found afterwards, keys typed during the run not left for whoever reads the line next, and a
// mode change that a stop and continue interrupted made again.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "pc/line/line_session.h"

namespace {

struct Pty {
    int master = -1, slave = -1;
    Pty() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
        slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    }
    ~Pty() {
        if (slave >= 0) close(slave);
        if (master >= 0) close(master);
    }
};

bool Raw(const termios& modes) {
    return !(modes.c_lflag & (ICANON | ECHO | ISIG)) && modes.c_cc[VMIN] == 1 &&
           modes.c_cc[VTIME] == 0;
}

int Waiting(int fd) {
    int n = 0;
    return ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
}

TEST(LineSession, RawWhileTheRunHasTheLineAndAsFoundAfterItsEndWithTheKeysTypedDropped) {
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    termios found{};
    ASSERT_EQ(tcgetattr(pty.slave, &found), 0);
    ASSERT_FALSE(Raw(found));
    pc::line::LineSession session({.in_fd = pty.slave, .out_fd = pty.slave, .crash_leave = {}});
    ASSERT_TRUE(session.raw());
    termios during{};
    ASSERT_EQ(tcgetattr(pty.slave, &during), 0);
    EXPECT_TRUE(Raw(during));

    // Typed while the run has the line, and never read by it.
    ASSERT_EQ(write(pty.master, "abc\r", 4), 4);
    for (int i = 0; i < 200 && Waiting(pty.slave) < 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(Waiting(pty.slave), 4);
    session.End(false);

    termios after{};
    ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
    EXPECT_EQ(after.c_lflag, found.c_lflag);
    EXPECT_EQ(after.c_iflag, found.c_iflag);
    EXPECT_EQ(after.c_oflag, found.c_oflag);
    EXPECT_EQ(after.c_cc[VMIN], found.c_cc[VMIN]);
    EXPECT_EQ(Waiting(pty.slave), 0);
}

// Started in the background of its terminal, the run stops at its first mode change until it
// is given the terminal and continued; the change, interrupted by the continue, is made again.
TEST(LineSession, AModeChangeInterruptedByAContinueIsMadeAgain) {
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    const char* name = ptsname(pty.master);
    const pid_t leader = fork();
    ASSERT_GE(leader, 0);
    if (leader == 0) {
        // A session of its own with the pseudo-terminal as its terminal, and the run in a
        // process group of its own behind it.
        setsid();
        const int tty = open(name, O_RDWR);
        if (tty < 0 || ioctl(tty, TIOCSCTTY, 0) != 0) _exit(10);
        signal(SIGTTOU, SIG_IGN);
        const pid_t run = fork();
        if (run == 0) {
            setpgid(0, 0);
            signal(SIGTTOU, SIG_DFL);
            pc::line::LineSession session({.in_fd = tty, .out_fd = tty, .crash_leave = {}});
            termios modes{};
            const bool raw = tcgetattr(tty, &modes) == 0 && Raw(modes);
            session.End(false);
            _exit(raw ? 0 : 11);
        }
        setpgid(run, run);
        int status = 0;
        if (waitpid(run, &status, WUNTRACED) != run || !WIFSTOPPED(status)) _exit(12);
        if (tcsetpgrp(tty, run) != 0) _exit(13);
        kill(run, SIGCONT);
        if (waitpid(run, &status, 0) != run || !WIFEXITED(status)) _exit(14);
        _exit(WEXITSTATUS(status));
    }
    int status = 0;
    ASSERT_EQ(waitpid(leader, &status, 0), leader);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 no terminal, 11 not raw, 12 did not stop, 13 no "
                                         "foreground, 14 did not end";
}

}  // namespace
