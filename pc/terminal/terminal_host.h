#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "pc/host.h"
#include "pc/line/glyph_substitutes.h"
#include "pc/line/line_host.h"
#include "pc/line/text_picture.h"
#include "pc/machine.h"
#include "pc/terminal/screen_writer.h"

namespace pc::terminal {

// The exit code of a run whose terminal went away (input at its end, output refused).
constexpr int kTerminalGoneExitCode = 255;

struct HostOptions {
    int in_fd = 0;   // keys come from here (raw mode is the caller's business)
    int out_fd = 1;  // frames go here; non-blocking, so a slow terminal drops frames
    ColourMode colours = ColourMode::kTrueColour;
    bool synchronized = true;     // frames bracketed as synchronized updates
    bool erase_in_colour = true;  // erasing takes the current background colour
    bool title = false;           // the window's title set for the run and given back after it
    int width = kColumns, height = kRows;
    Time escape_timeout = Millis(50);  // how long a lone Esc waits for the rest of a sequence
    bool signals = false;              // the signal handlers of signals.h are installed
    // Puts the terminal's modes back as they were found (true) or as the run wants them
    // (false), around a stop (SIGTSTP) and after a continue (SIGCONT).
    std::function<void(bool found)> terminal_modes;
    // Stops the process for the shell's job control (Ctrl+Z) and returns once it goes on;
    // empty where nobody could make it go on, and Ctrl+Z does nothing.
    std::function<void()> stop_for_shell;
    // Pauses the machine's sound (true) while its clock is held, and lets it go on (false).
    std::function<void(bool held)> hold_sound;
    // The rows a multiplexer's status line takes from the window (TmuxStatusRows); asked once,
    // when the terminal is first too small.
    std::function<int()> status_rows;
};

// The host on a terminal: real time from a steady clock, keys decoded from the input bytes,
// frames of changed cells at the retraces. It takes the terminal's screen over when made and
// gives it back in Finish().
//
// While nobody can see the machine (the terminal is smaller than the page, or the run is
// suspended) the machine is held: its clock stands still, so no wait runs out and no fade
// passes unseen, and keys typed meanwhile are dropped. Only a break gets through.
class TerminalHost : public line::LineHost {
  public:
    TerminalHost(Machine& machine, const HostOptions& options);

    Time Now() override;
    void Beep() override;

    // The terminal's size changed (the caller found out how).
    void Resize(int width, int height);
    // Ends the run's drawing: what is still unsent is sent, the terminal leaves the run's
    // screen, and the page's non-blank rows are printed where the shell will go on.
    void Finish();

    std::size_t frames_sent() const { return frames_sent_; }

  private:
    bool Held() const override { return hold_start_ >= 0; }
    bool DropsKeys() const override { return TooSmall(); }
    // Stopped from outside, the run stops as it is: the stop must not depend on a shell.
    void Stopped() override;
    void Continued() override { Continue(); }
    void Resized() override { ReadSize(); }
    void SuspendAsked() override { suspend_asked_ = true; }
    void KeysDelivered() override;
    void PresentIfDue(Time now) override;
    Time TimeToNextDuty(Time now) const override;

    // Hands the terminal to the shell, stops by `stop`, and takes the terminal back.
    void Suspend(const std::function<void()>& stop);
    void Continue();
    // Holds the machine's clock (and its sound) or lets it go on.
    void Hold(bool held);
    // Steady time since power-on, held or not.
    Time RealNow() const;
    void ReadSize();
    void Leave();
    bool TooSmall() const { return width_ < kColumns || height_ < kRows; }

    HostOptions options_;
    std::int64_t start_;    // steady clock at power-on, ns
    Time held_ = 0;         // how long the machine was held before the current hold
    Time hold_start_ = -1;  // real time the current hold began, -1 when not held
    bool suspend_asked_ = false;

    ScreenWriter writer_;
    line::GlyphSubstitution glyphs_;  // the lettering of the font loaded now
    line::Picture picture_;           // the machine's picture at the last look
    line::Picture shown_;             // the picture of the last frame built
    bool shown_valid_ = false;
    std::int64_t last_frame_retrace_ = -1;
    int width_, height_;
    bool notice_shown_ = false;
    bool size_asked_ = false;     // the terminal was asked once to become large enough
    int status_rows_ = -1;        // the rows of tmux's status line, once asked
    bool frame_waiting_ = false;  // the picture differs from the last frame, which is too recent
    std::size_t frames_sent_ = 0;
};

}  // namespace pc::terminal
