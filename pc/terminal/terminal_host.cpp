#include "pc/terminal/terminal_host.h"

#include <signal.h>
#include <sys/ioctl.h>

#include <algorithm>

#include "pc/line/line_wait.h"
#include "pc/line/signals.h"

namespace pc::terminal {
namespace {

// How long the end of the run waits for a slow terminal to take the last bytes.
constexpr Time kFinishTimeout = Millis(1000);

}  // namespace

TerminalHost::TerminalHost(Machine& machine, const HostOptions& options)
    : machine_(machine),
      options_(options),
      start_(SteadyNanos()),
      input_(options.in_fd, options.escape_timeout),
      output_(options.out_fd, false),
      writer_(options.colours, options.synchronized, options.erase_in_colour),
      width_(options.width),
      height_(options.height) {
    output_.queue() = ScreenWriter::EnterSequence();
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
    if (output_.open()) output_.queue() += '\a';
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
        line::WaitOnLine(input_, output_, options_.signals,
                         Held() ? duty : line::SoonerWait(duty, t - now));
    }
}

void TerminalHost::WaitForKey() {
    for (;;) {
        Service();
        if ((!Held() && !machine_.keyboard.Empty()) || machine_.break_pending) return;
        line::WaitOnLine(input_, output_, options_.signals, TimeToNextDuty(Now()));
    }
}

void TerminalHost::Service() {
    if (options_.signals) {
        if (const int sig = line::EndingSignal()) throw RunEnd{128 + sig};
        if (line::TakeInterrupt()) decoded_.push_back({true, 0});
        // Stopped from outside, the run stops as it is: the stop must not depend on a shell.
        if (line::TakeStop()) Suspend([] { raise(SIGSTOP); });
        if (line::TakeContinue()) Continue();
        if (line::TakeResize()) ReadSize();
    }
    ReadInput();
    DeliverKeys();
    if (suspend_asked_) {
        suspend_asked_ = false;
        if (options_.stop_for_shell) Suspend(options_.stop_for_shell);
    }
    Hold(TooSmall());
    // Keys typed before the input ended are still read; then the run is over.
    line::EndIfLineGone(input_, output_, queue_, machine_, kTerminalGoneExitCode);
    PresentIfDue(Now());
    output_.Write();
}

void TerminalHost::ReadInput() {
    input_.Read([this](std::string_view bytes) { decoder_.Feed(bytes, decoded_); });
    input_.TimeOutEscape(decoder_, decoded_);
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
    const bool busy = !output_.Ready();
    if (TooSmall()) {
        // The notice goes out at once: the machine's clock, and with it its retraces, is held.
        frame_waiting_ = !notice_shown_;
        if (!frame_waiting_ || busy) return;
        if (!size_asked_) {
            ScreenWriter::AskForSize(std::max(width_, kColumns), std::max(height_, kRows),
                                     output_.queue());
            size_asked_ = true;
        }
        writer_.TooSmallNotice(width_, height_, output_.queue());
        notice_shown_ = true;
        frame_waiting_ = false;
        return;
    }
    picture_ = line::PictureOf(machine_, glyphs_.For(machine_.font));
    frame_waiting_ = !shown_valid_ || !(picture_ == shown_);
    const std::int64_t retrace = RetraceIndexAt(now);
    if (!frame_waiting_ || busy || retrace <= last_frame_retrace_) return;
    shown_ = picture_;
    shown_valid_ = true;
    const std::size_t before = output_.queue().size();
    writer_.Frame(shown_, output_.queue());
    if (output_.queue().size() > before) ++frames_sent_;
    frame_waiting_ = false;
    last_frame_retrace_ = retrace;
}

Time TerminalHost::TimeToNextDuty(Time now) const {
    Time duty = input_.EscapeWait(decoder_);
    // A changed picture waits for the next retrace (or for the terminal to take the last frame,
    // which poll() reports).
    if (output_.Ready() && frame_waiting_) {
        const Time at = TooSmall() ? now : RetraceStart(last_frame_retrace_ + 1);
        duty = line::SoonerWait(duty, std::max<Time>(0, at - now));
    }
    return duty;
}

// The terminal is the shell's until the run goes on, and the machine's time stands still.
void TerminalHost::Suspend(const std::function<void()>& stop) {
    Hold(true);
    Leave();
    output_.Drain(kFinishTimeout);
    if (options_.terminal_modes) options_.terminal_modes(true);
    stop();
    // The continue that ended the stop is answered here.
    if (options_.signals) line::TakeContinue();
    Continue();
}

// Going on after a stop: the terminal's modes, size and screen are as someone else left them.
void TerminalHost::Continue() {
    if (options_.terminal_modes) options_.terminal_modes(false);
    if (options_.signals) ReadSize();
    if (output_.open()) output_.queue() += ScreenWriter::EnterSequence();
    writer_.Invalidate();
    shown_valid_ = false;
    notice_shown_ = false;
    last_frame_retrace_ = -1;
}

// Lets the terminal take what is under way, so no sequence is cut in two, and puts the leave
// sequence in place of whatever a slow terminal did not take.
void TerminalHost::Leave() {
    output_.Drain(kFinishTimeout);
    if (!output_.open()) return;
    std::string leave;
    if (ScreenWriter::UpdateLeftOpen(output_.Taken())) leave = ScreenWriter::EndUpdate();
    output_.ReplaceUnsent(leave + std::string(ScreenWriter::LeaveSequence()));
}

void TerminalHost::Finish() {
    // Also when the run was ended while in the background of its terminal.
    if (options_.signals) line::GiveBackWithoutStopping();
    Leave();
    if (!output_.open()) return;
    ScreenWriter::Reprint(line::PictureOf(machine_, glyphs_.For(machine_.font)), options_.colours,
                          width_, output_.queue());
    output_.Drain(kFinishTimeout);
}

}  // namespace pc::terminal
