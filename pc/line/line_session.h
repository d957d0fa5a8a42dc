#pragma once
// Taking a line over for a run and giving it back: raw mode where the line is a terminal (a
// POSIX terminal, a Windows console), the run's own output channel that never blocks, standard
// error kept off the screen, the signal handlers with what a crash must undo. The terminal and
// the door each start their host on it. What it does on the system is in posix/ or windows/.
#include <functional>
#include <memory>
#include <string_view>

#include "pc/process/standard_error.h"

namespace pc::line {

struct LineSessionSetup {
    int in_fd = 0;   // the keys; raw mode where this is a terminal
    int out_fd = 1;  // the screen
    // Both are the socket's handle, which needs no channel of its own.
    bool socket = false;
    // What gives the screen back after a crash, written from the signal handler.
    std::string_view crash_leave{};
    // Where the keys come from a Windows console: read as its key events (LineEnd::key_events)
    // rather than as a terminal's bytes, and the window's title meanwhile (given back after
    // the run). A POSIX terminal has neither: its keys are bytes, its title the host's.
    bool key_events = false;
    std::string_view console_title{};
};

class LineSession {
  public:
    explicit LineSession(const LineSessionSetup& setup);
    ~LineSession();
    LineSession(const LineSession&) = delete;
    LineSession& operator=(const LineSession&) = delete;

    // Where the run's output goes: a descriptor that does not block.
    int out_fd() const { return out_fd_; }
    // The keys come from a terminal whose modes the session set.
    bool raw() const { return raw_; }

    // Puts the line's modes back as they were found (true) or in raw mode (false): every byte as
    // it comes (Ctrl+C too), nothing echoed, nothing translated.
    void SetModes(bool found);

    // Gives everything back, in an order that a signal meanwhile cannot cut short: the modes as
    // found, keys typed during the run dropped (they are the run's, not the shell's or the
    // board's), the crash's undo disarmed, the output channel closed, standard error given back
    // (what was said shown only when `failed`, where it may explain why), the handlers last.
    void End(bool failed);

    struct System;

  private:
    int in_fd_;
    bool socket_;
    int out_fd_ = -1;
    bool raw_ = false;
    std::unique_ptr<System> system_;  // the modes as found, the output channel
    // Libraries may write to standard error while the run owns the screen.
    process::StandardErrorCapture stderr_;
};

// Runs `program` and returns its exit code; a RunEnd ends it with the RunEnd's code. On every
// way out `finish(failed)` ends the host's drawing first and the session gives the line back
// after it; an error of the program's own is thrown on once the line is given back.
int RunOnLine(LineSession& session, const std::function<int()>& program,
              const std::function<void(bool failed)>& finish);

}  // namespace pc::line
