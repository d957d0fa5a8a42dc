// Standard error held back during the run where it is a terminal, shown afterwards only if the
// run failed. POSIX only: the test makes the terminal a pseudo-terminal of its own; on Windows the
// capture is for a console, which a test cannot plant and read back under wine (wine's console
// is not conhost).
#include "pc/process/standard_error.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "pc/process/standard_descriptors.h"

namespace {

// Standard error made a terminal of the test's own for one case, and given back afterwards.
// The terminal is raw, so what arrives is byte for byte what was written.
class StandardErrorOnTerminal {
  public:
    StandardErrorOnTerminal() {
        if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
        termios modes{};
        tcgetattr(slave_, &modes);
        // Outside raw mode the terminal could send a newline on as a carriage return and a
        // newline.
        cfmakeraw(&modes);
        tcsetattr(slave_, TCSANOW, &modes);
        fcntl(master_, F_SETFL, O_NONBLOCK);
        // Copied before the dup2 below replaces it, or the real standard error could not be
        // restored.
        saved_ = dup(STDERR_FILENO);
        dup2(slave_, STDERR_FILENO);
    }
    ~StandardErrorOnTerminal() {
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
        if (slave_ >= 0) close(slave_);
        if (master_ >= 0) close(master_);
    }
    bool ready() const { return saved_ >= 0; }

    // Everything that reached the terminal so far.
    std::string Arrived() {
        std::string got;
        pollfd p{master_, POLLIN, 0};
        // Reads until the terminal has been quiet for 100 ms. What is read is gone, so a second
        // call returns only newer text.
        while (poll(&p, 1, 100) > 0) {
            char buf[4096];
            const ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
        }
        return got;
    }

  private:
    int master_ = -1, slave_ = -1, saved_ = -1;
};

TEST(StandardErrorCapture, OnATerminalShowsWhatWasSaidOnlyWhenTheRunFailed) {
    struct Case {
        const char* name;
        std::string said;
        bool failed;
        std::string shown;
    };
    // Escape, bell, carriage return and 7Fh each come out as a question mark; newline, tab and
    // bytes above 7Fh stay. Of 20000 characters only the first 8192 are shown.
    const Case cases[] = {
        {"chatter of a good run", "ALSA lib pcm.c:2666: Unknown PCM default\n", false, ""},
        {"chatter of a failed run", "ALSA lib pcm.c:2666: Unknown PCM default\n", true,
         "ALSA lib pcm.c:2666: Unknown PCM default\n"},
        {"nothing said", "", true, ""},
        {"controls made harmless",
         "\x1b[2J\x1b]0;title\a\r\x7f"
         "end\n",
         true, "?[2J?]0;title???end\n"},
        {"text of any language, tabs", "caf\xc3\xa9\tna\xc3\xafve\n", true,
         "caf\xc3\xa9\tna\xc3\xafve\n"},
        {"only the start of a flood", std::string(20000, 'x'), true, std::string(8192, 'x')},
    };
    for (const Case& c : cases) {
        StandardErrorOnTerminal terminal;
        ASSERT_TRUE(terminal.ready());
        pc::process::StandardErrorCapture capture;
        EXPECT_GE(capture.real_fd(), 0) << c.name;
        ASSERT_TRUE(pc::process::WriteAll(STDERR_FILENO, c.said)) << c.name;
        EXPECT_EQ(terminal.Arrived(), "") << c.name << ": reached the screen during the run";
        capture.Release(c.failed);
        EXPECT_EQ(capture.real_fd(), -1) << c.name;
        EXPECT_EQ(terminal.Arrived(), c.shown) << c.name;
        // Standard error is the terminal again, and a second release changes nothing.
        pc::process::WriteAll(STDERR_FILENO, "after\n");
        capture.Release(true);
        EXPECT_EQ(terminal.Arrived(), "after\n") << c.name;
    }
}

TEST(StandardErrorCapture, ReleasedAtItsEndWithoutShowing) {
    StandardErrorOnTerminal terminal;
    ASSERT_TRUE(terminal.ready());
    {
        pc::process::StandardErrorCapture capture;
        pc::process::WriteAll(STDERR_FILENO, "said\n");
    }
    pc::process::WriteAll(STDERR_FILENO, "after\n");
    EXPECT_EQ(terminal.Arrived(), "after\n");
}

// A file or a pipe (a desktop's log, a script) keeps everything, as it is said.
TEST(StandardErrorCapture, LeavesAnythingButATerminalAlone) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    const int saved = dup(STDERR_FILENO);
    dup2(pipe_fds[1], STDERR_FILENO);
    std::string got;
    {
        pc::process::StandardErrorCapture capture;
        EXPECT_EQ(capture.real_fd(), -1);
        pc::process::WriteAll(STDERR_FILENO, "said\n");
        capture.Release(false);
    }
    dup2(saved, STDERR_FILENO);
    close(saved);
    // Descriptor 2 and this one are both write ends of the pipe; while either is open the reads
    // below would block instead of reaching the end.
    close(pipe_fds[1]);
    char buf[64];
    for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) > 0;) got.append(buf, n);
    close(pipe_fds[0]);
    EXPECT_EQ(got, "said\n");
}

}  // namespace
