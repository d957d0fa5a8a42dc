#include "pc/terminal/terminal_host.h"

#include <signal.h>
#include <sys/ioctl.h>

#include <algorithm>

#include "pc/line/line_wait.h"
#include "pc/line/signals.h"

namespace pc::terminal {

TerminalHost::TerminalHost(Machine& machine, const HostOptions& options)
    : LineHost(machine, {.in_fd = options.in_fd,
                         .out_fd = options.out_fd,
                         .escape_timeout = options.escape_timeout,
                         .signals = options.signals,
                         .gone_exit_code = kTerminalGoneExitCode}),
      options_(options),
      start_(SteadyNanos()),
      writer_(options.colours, options.synchronized, options.erase_in_colour),
      width_(options.width),
      height_(options.height) {
    output_.queue() = ScreenWriter::EnterSequence(options_.title);
    writer_.Fit(width_, height_);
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

void TerminalHost::Stopped() {
    Suspend([] { raise(SIGSTOP); });
}

void TerminalHost::KeysDelivered() {
    if (suspend_asked_) {
        suspend_asked_ = false;
        if (options_.stop_for_shell) Suspend(options_.stop_for_shell);
    }
    Hold(TooSmall());
}

void TerminalHost::ReadSize() {
    winsize size{};
    if (ioctl(options_.out_fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        Resize(size.ws_col, size.ws_row);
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
        if (status_rows_ < 0) status_rows_ = options_.status_rows ? options_.status_rows() : 0;
        writer_.TooSmallNotice(width_, height_, status_rows_, output_.queue());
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
    if (output_.open()) output_.queue() += ScreenWriter::EnterSequence(options_.title);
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
    output_.ReplaceUnsent(leave + ScreenWriter::LeaveSequence(options_.title));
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
