#include "pc/terminal/terminal_host.h"

#include <algorithm>

#include "pc/line/line_wait.h"
#include "pc/line/signals.h"
#include "pc/terminal/terminal_system.h"

namespace pc::terminal {

TerminalHost::TerminalHost(Machine& machine, const HostOptions& options)
    : LineHost(machine, {.in_fd = options.in_fd,
                         .out_fd = options.out_fd,
                         .key_events = options.key_events,
                         .position_reports = options.repeats,
                         .escape_timeout = options.escape_timeout,
                         .signals = options.signals,
                         .hold_sound = options.hold_sound}),
      options_(options),
      writer_(options.colours, options.synchronized, options.erase_in_colour),
      width_(options.width),
      height_(options.height),
      pixel_width_(options.pixel_width),
      pixel_height_(options.pixel_height) {
    output().queue() = ScreenWriter::EnterSequence(options_.title);
    if (options.repeats) {
        output().queue() += ScreenWriter::RepeatQuestion();
        repeat_asked_ = true;
    }
    writer_.Fit(width_, height_);
}

void TerminalHost::Received(std::string_view bytes) {
    for (const line::InputDecoder::Position& at : Decode(bytes)) {
        if (!repeat_asked_ || at.row != ScreenWriter::kRepeatRow) continue;
        repeat_asked_ = false;
        if (at.column == ScreenWriter::kRepeatColumn) writer_.UseRepeats();
    }
}

void TerminalHost::Beep() {
    if (output().open()) output().queue() += '\a';
}

// While the terminal is too small for the page, nobody sees the machine, which is held: keys
// typed meanwhile are dropped from the size's change on.
void TerminalHost::Resize(int width, int height, int pixel_width, int pixel_height) {
    pixel_width_ = pixel_width;
    pixel_height_ = pixel_height;
    if (asked_from_ && pixel_width > 0 && pixel_height > 0) {
        const Asked& asked = *asked_from_;
        if (pixel_width == asked.pixel_width && pixel_height == asked.pixel_height) {
            // The grid grew but not the window: what shows is what showed.
            width = std::min(width, asked.width);
            height = std::min(height, asked.height);
        } else {
            asked_from_.reset();
        }
    }
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    notice_shown_ = false;
    writer_.Fit(width, height);
    gate_.Forget();
    Hold(TooSmall());
}

void TerminalHost::Attend() {
    if (options_.signals) {
        // Stopped from outside, the run stops as it is: the stop must not depend on a shell.
        if (line::TakeStop()) Suspend(line::StopAsAsked);
        if (line::TakeContinue()) Continue();
        if (line::TakeResize()) ReadSize();
    }
    if (TakeSuspendAsk() && options_.stop_for_shell) Suspend(options_.stop_for_shell);
    Hold(TooSmall());
    PresentIfDue(Now());
}

void TerminalHost::ReadSize() {
    if (const std::optional<TerminalSize> size = SizeOfTerminal(options_.out_fd))
        Resize(size->width, size->height, size->pixel_width, size->pixel_height);
}

// A frame goes out when the gate lets it and the terminal has taken the last one.
void TerminalHost::PresentIfDue(Time now) {
    auto& out = output();
    const bool busy = !out.Ready();
    if (TooSmall()) {
        // The notice goes out at once: the machine's clock, and with it its retraces, is held.
        if (notice_shown_ || busy) return;
        if (!size_asked_) {
            ScreenWriter::AskForSize(std::max(width_, kColumns), std::max(height_, kRows),
                                     out.queue());
            size_asked_ = true;
            if (pixel_width_ > 0 && pixel_height_ > 0)
                asked_from_ = Asked{width_, height_, pixel_width_, pixel_height_};
        }
        if (status_rows_ < 0) status_rows_ = options_.status_rows ? options_.status_rows() : 0;
        writer_.TooSmallNotice(width_, height_, status_rows_, out.queue());
        notice_shown_ = true;
        page_shown_ = false;
        return;
    }
    gate_.Look(line::PictureOf(machine(), glyphs_.For(machine().font)));
    if (!gate_.Due(now) || busy) return;
    const std::size_t before = out.queue().size();
    writer_.Frame(gate_.Take(now), out.queue());
    if (out.queue().size() > before) {
        gate_.Sent();
        page_shown_ = true;
    }
}

Time TerminalHost::TimeToNextDuty(Time now) const {
    const Time duty = EscapeWait();
    // A changed picture waits for the next retrace (or for the terminal to take the last frame,
    // which poll() reports).
    if (!output().Ready()) return duty;
    if (TooSmall()) return notice_shown_ ? duty : 0;
    return line::SoonerWait(duty, gate_.TimeToRetrace(now));
}

// The terminal is the shell's until the run goes on, and the machine's time stands still.
void TerminalHost::Suspend(const std::function<void()>& stop) {
    Hold(true);
    Leave();
    output().Drain(kFinishTimeout);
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
    if (output().open()) output().queue() += ScreenWriter::EnterSequence(options_.title);
    writer_.Invalidate();
    gate_.Restart();
    notice_shown_ = false;
    Hold(TooSmall());
}

// Lets the terminal take what is under way, so no sequence is cut in two, and puts the leave
// sequence in place of whatever a slow terminal did not take.
void TerminalHost::Leave() {
    output().Drain(kFinishTimeout);
    if (!output().open()) return;
    std::string leave;
    if (ScreenWriter::UpdateLeftOpen(output().Taken())) leave = ScreenWriter::EndUpdate();
    output().ReplaceUnsent(leave + ScreenWriter::LeaveSequence(options_.title));
}

void TerminalHost::Finish() {
    // Also when the run was ended while in the background of its terminal.
    if (options_.signals) line::GiveBackWithoutStopping();
    Leave();
    // The page goes on in the shell's screen only where the terminal showed it last: not at
    // the notice that it is too small.
    if (!output().open()) return;
    if (page_shown_)
        ScreenWriter::Reprint(line::PictureOf(machine(), glyphs_.For(machine().font)),
                              options_.colours, width_, output().queue());
    output().Drain(kFinishTimeout);
}

}  // namespace pc::terminal
