#include "pc/terminal/terminal_host.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "pc/terminal/line_wait.h"
#include "pc/terminal/signals.h"

namespace pc::terminal {
namespace {

// How long the end of the run waits for a slow terminal to take the last bytes.
constexpr Time kFinishTimeout = Millis(1000);

}  // namespace

TerminalHost::TerminalHost(Machine& machine, const HostOptions& options)
    : machine_(machine),
      options_(options),
      start_(SteadyNanos()),
      writer_(options.colours, options.synchronized, options.erase_in_colour),
      width_(options.width),
      height_(options.height),
      out_(ScreenWriter::EnterSequence()) {
    machine_.host = this;
    writer_.Fit(width_, height_);
}

TerminalHost::~TerminalHost() {
    if (machine_.host == this) machine_.host = nullptr;
}

Time TerminalHost::RealNow() const {
    return SteadyNanos() - start_;
}

Time TerminalHost::Now() {
    return (Held() ? hold_start_ : RealNow()) - held_;
}

void TerminalHost::Hold(bool held) {
    if (held == Held()) return;
    if (held) {
        hold_start_ = RealNow();
    } else {
        held_ += RealNow() - hold_start_;
        hold_start_ = -1;
    }
    if (options_.hold_sound) options_.hold_sound(held);
}

void TerminalHost::Beep() {
    if (output_open_) out_ += '\a';
}

void TerminalHost::Resize(int width, int height) {
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    notice_shown_ = false;
    writer_.Fit(width, height);
    shown_valid_ = false;
}

void TerminalHost::PollInput() {
    ReadInput();
    DeliverKeys();
}

void TerminalHost::WaitUntil(Time t) {
    for (;;) {
        Service();
        // A break while held cuts the wait short: the time would never come, and the break
        // ends the run at the program's next read or write.
        if (Held() && machine_.break_pending) return;
        const Time now = Now();
        if (now >= t) return;
        const Time duty = TimeToNextDuty(now);
        if (Held())
            Poll(duty);
        else
            Poll(duty < 0 ? t - now : std::min(duty, t - now));
    }
}

void TerminalHost::WaitForKey() {
    for (;;) {
        Service();
        if ((!Held() && !machine_.keyboard.Empty()) || machine_.break_pending) return;
        Poll(TimeToNextDuty(Now()));
    }
}

void TerminalHost::Service() {
    if (options_.signals) {
        if (const int sig = EndingSignal()) throw RunEnd{128 + sig};
        if (TakeInterrupt()) decoded_.push_back({true, 0});
        // Stopped from outside, the run stops as it is: the stop must not depend on a shell.
        if (TakeStop()) Suspend([] { raise(SIGSTOP); });
        if (TakeContinue()) Continue();
        if (TakeResize()) ReadSize();
    }
    ReadInput();
    DeliverKeys();
    if (suspend_asked_) {
        suspend_asked_ = false;
        if (options_.stop_for_shell) Suspend(options_.stop_for_shell);
    }
    Hold(TooSmall());
    // Keys typed before the input ended are still read; then the run is over.
    if ((!input_open_ || !output_open_) && queue_.Empty() && machine_.keyboard.Empty() &&
        !machine_.break_pending)
        throw RunEnd{kTerminalGoneExitCode};
    PresentIfDue(Now());
    WriteOutput();
}

void TerminalHost::ReadInput() {
    while (input_open_) {
        pollfd p{options_.in_fd, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0 || (p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0)
            break;
        char buffer[4096];
        const ssize_t n = read(options_.in_fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) break;
        if (n <= 0) {
            input_open_ = false;  // end of input, or the terminal hung up (EIO)
            break;
        }
        decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), decoded_);
        last_input_at_ = RealNow();
        if (static_cast<std::size_t>(n) < sizeof buffer) break;
    }
    // Real time: a lone Esc typed while the machine is held is told from a sequence as ever.
    if (decoder_.Pending() &&
        (!input_open_ || RealNow() - last_input_at_ >= options_.escape_timeout))
        decoder_.TimedOut(decoded_);
}

void TerminalHost::ReadSize() {
    winsize size{};
    if (ioctl(options_.out_fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        Resize(size.ws_col, size.ws_row);
}

void TerminalHost::DeliverKeys() {
    if (queue_.Deliver(decoded_, machine_, TooSmall())) suspend_asked_ = true;
}

// A frame goes out at most once a retrace, and only when the terminal has taken the last one:
// a slow line skips the pictures in between and gets the latest.
void TerminalHost::PresentIfDue(Time now) {
    const bool busy = !output_open_ || out_done_ < out_.size();
    if (TooSmall()) {
        // The notice goes out at once: the machine's clock, and with it its retraces, is held.
        frame_waiting_ = !notice_shown_;
        if (!frame_waiting_ || busy) return;
        if (!size_asked_) {
            ScreenWriter::AskForSize(std::max(width_, kColumns), std::max(height_, kRows), out_);
            size_asked_ = true;
        }
        writer_.TooSmallNotice(width_, height_, out_);
        notice_shown_ = true;
        frame_waiting_ = false;
        return;
    }
    picture_ = PictureOf(machine_, glyphs_.For(machine_.font));
    frame_waiting_ = !shown_valid_ || !(picture_ == shown_);
    const std::int64_t retrace = RetraceIndexAt(now);
    if (!frame_waiting_ || busy || retrace <= last_frame_retrace_) return;
    shown_ = picture_;
    shown_valid_ = true;
    const std::size_t before = out_.size();
    writer_.Frame(shown_, out_);
    if (out_.size() > before) ++frames_sent_;
    frame_waiting_ = false;
    last_frame_retrace_ = retrace;
}

void TerminalHost::WriteOutput() {
    while (output_open_ && out_done_ < out_.size()) {
        const ssize_t n = write(options_.out_fd, out_.data() + out_done_, out_.size() - out_done_);
        if (n > 0) {
            out_done_ += static_cast<std::size_t>(n);
            bytes_written_ += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return;  // the terminal is busy: poll() says when not
        output_open_ = false;                  // EPIPE, EIO: nobody reads any more
    }
    out_.clear();
    out_done_ = 0;
}

Time TerminalHost::TimeToNextDuty(Time now) const {
    Time duty = -1;
    auto sooner = [&](Time at) {
        const Time in = std::max<Time>(0, at - now);
        duty = duty < 0 ? in : std::min(duty, in);
    };
    if (decoder_.Pending() && input_open_)
        sooner(now + last_input_at_ + options_.escape_timeout - RealNow());
    // A changed picture waits for the next retrace (or for the terminal to take the last frame,
    // which poll() reports).
    const bool writing = out_done_ < out_.size();
    if (output_open_ && !writing && frame_waiting_)
        sooner(TooSmall() ? now : RetraceStart(last_frame_retrace_ + 1));
    return duty;
}

void TerminalHost::Poll(Time timeout) {
    WaitOnLine(input_open_ ? options_.in_fd : -1,
               output_open_ && out_done_ < out_.size() ? options_.out_fd : -1, options_.signals,
               timeout);
}

void TerminalHost::Drain(Time timeout) {
    const Time give_up = Now() + timeout;
    WriteOutput();
    while (output_open_ && out_done_ < out_.size() && Now() < give_up) {
        pollfd p{options_.out_fd, POLLOUT, 0};
        poll(&p, 1, 50);
        WriteOutput();
    }
}

// The terminal is the shell's until the run goes on, and the machine's time stands still.
void TerminalHost::Suspend(const std::function<void()>& stop) {
    Hold(true);
    Leave();
    Drain(kFinishTimeout);
    if (options_.terminal_modes) options_.terminal_modes(true);
    stop();
    // The continue that ended the stop is answered here.
    if (options_.signals) TakeContinue();
    Continue();
}

// Going on after a stop: the terminal's modes, size and screen are as someone else left them.
void TerminalHost::Continue() {
    if (options_.terminal_modes) options_.terminal_modes(false);
    if (options_.signals) ReadSize();
    if (output_open_) out_ += ScreenWriter::EnterSequence();
    writer_.Invalidate();
    shown_valid_ = false;
    notice_shown_ = false;
    last_frame_retrace_ = -1;
}

// Lets the terminal take what is under way, so no sequence is cut in two, and puts the leave
// sequence in place of whatever a slow terminal did not take.
void TerminalHost::Leave() {
    Drain(kFinishTimeout);
    if (!output_open_) return;
    std::string leave;
    if (ScreenWriter::UpdateLeftOpen(std::string_view(out_).substr(0, out_done_)))
        leave = ScreenWriter::EndUpdate();
    out_ = leave + std::string(ScreenWriter::LeaveSequence());
    out_done_ = 0;
}

void TerminalHost::Finish() {
    // Also when the run was ended while in the background of its terminal.
    if (options_.signals) GiveBackWithoutStopping();
    Leave();
    if (!output_open_) return;
    ScreenWriter::Reprint(PictureOf(machine_, glyphs_.For(machine_.font)), options_.colours, width_,
                          out_);
    Drain(kFinishTimeout);
}

}  // namespace pc::terminal
