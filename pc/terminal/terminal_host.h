#pragma once
#include <functional>
#include <optional>
#include <string>

#include "pc/host.h"
#include "pc/line/frame_gate.h"
#include "pc/line/glyph_substitutes.h"
#include "pc/line/line_host.h"
#include "pc/line/text_picture.h"
#include "pc/machine.h"
#include "pc/terminal/screen_writer.h"

namespace pc::terminal {

struct HostOptions {
    int in_fd = 0;            // keys come from here (raw mode is the caller's business)
    int out_fd = 1;           // frames go here; non-blocking, so a slow terminal drops frames
    bool key_events = false;  // a console's keys read as its key events (LineEnd::key_events)
    ColourMode colours = ColourMode::kTrueColour;
    bool synchronized = true;     // frames bracketed as synchronized updates
    bool erase_in_colour = true;  // erasing takes the current background colour
    // The terminal's entry says it repeats the last glyph (REP): it is asked, and repeats are
    // sent once it answers that it does.
    bool repeats = false;
    bool title = false;  // the window's title set for the run and given back after it
    int width = kColumns, height = kRows;
    int pixel_width = 0, pixel_height = 0;  // the text area's, where the terminal tells it
    Time escape_timeout = Millis(50);       // how long a lone Esc waits for the rest of a sequence
    bool signals = false;                   // the signal handlers of signals.h are installed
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

    void Beep() override;

    // The terminal's size changed (the caller found out how), in cells and, where the terminal
    // tells it, in pixels (0 where not).
    void Resize(int width, int height, int pixel_width = 0, int pixel_height = 0);
    // Ends the run's drawing: what is still unsent is sent, the terminal leaves the run's
    // screen, and the page's non-blank rows are printed where the shell will go on, if the
    // page is what the terminal showed last.
    void Finish();

    std::size_t frames_sent() const { return gate_.frames_sent(); }

  private:
    void Received(std::string_view bytes) override;
    void Attend() override;
    Time TimeToNextDuty(Time now) const override;
    void PresentIfDue(Time now);

    // Hands the terminal to the shell, stops by `stop`, and takes the terminal back.
    void Suspend(const std::function<void()>& stop);
    void Continue();
    void ReadSize();
    void Leave();
    bool TooSmall() const { return width_ < kColumns || height_ < kRows; }

    HostOptions options_;
    ScreenWriter writer_;
    line::GlyphSubstitution glyphs_;  // the lettering of the font loaded now
    line::FrameGate gate_;
    int width_, height_;
    bool notice_shown_ = false;
    bool page_shown_ = false;  // the terminal shows the page, not the notice
    bool size_asked_ = false;  // the terminal was asked once to become large enough
    int pixel_width_, pixel_height_;
    // The size in cells and pixels when the terminal was asked to grow, until an answer to it
    // changes its pixels: an answer that grows the grid in the same pixels (konsole's) shows no
    // more than before, the rest behind scroll bars.
    struct Asked {
        int width, height, pixel_width, pixel_height;
    };
    std::optional<Asked> asked_from_;
    int status_rows_ = -1;       // the rows of tmux's status line, once asked
    bool repeat_asked_ = false;  // the terminal's answer to RepeatQuestion is still to come
};

}  // namespace pc::terminal
