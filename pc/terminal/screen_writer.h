#pragma once
// Draws the text page on a terminal: the picture the machine shows, resolved through the
// colour table, written as the escape sequences that turn what the terminal shows now into it.
// Pure: it only appends bytes to a buffer; the host decides when they are written.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/line/text_picture.h"
#include "pc/machine.h"
#include "pc/terminal/frame_painter.h"
#include "pc/terminal/terminfo.h"

namespace pc::terminal {

// An environment variable's value, empty when it is not set.
using Environment = std::function<std::string_view(std::string_view name)>;

// The multiplexer the program runs in nearest to it, if any: the terminal it talks to is that
// one's, whatever terminal (or other multiplexer) shows it, and what is inherited from around
// it (COLORTERM, XTERM_VERSION, VTE_VERSION, an outer tmux's TMUX) speaks for the outer one.
enum class Multiplexer { kNone, kTmux, kScreen, kDvtm };
// Which of the processes `pids` this process runs under nearest, 0 when under none of them.
using NearestAncestor = std::function<long(const std::vector<long>& pids)>;
// TERM names the multiplexer (dvtm, tmux; screen for GNU screen, and for tmux by its old
// default); where both GNU screen's STY and tmux's TMUX are set, the one whose process is the
// nearer ancestor (GNU screen when that cannot be told: its terminal asks the least).
Multiplexer InnermostMultiplexer(const Environment& env, const NearestAncestor& nearest);

// What the writer needs to know of the terminal it talks to. Decided from the environment and
// the terminal's terminfo entry alone, so nothing waits on an answer from the terminal.
struct TerminalTraits {
    // 24-bit colour where the entry, tmux or the terminal says so or is known to have it, 256
    // colours where nothing more is known.
    ColourMode colours = ColourMode::k256;
    // The terminal keeps a stack of window titles, so that a title set for the run can be given
    // back after it (tmux, and the terminals known to, by their own variables); elsewhere the
    // title is left alone.
    bool title_stack = false;
    // Erasing leaves the current background colour (bce, and tmux, whose entry leaves it out).
    bool erases_in_colour = true;
    // The entry says the last glyph can be repeated (rep). Many terminals claim an entry (xterm's
    // above all) whose newer sequences they lack, and a repeat they ignore loses its glyphs, so
    // the terminal is asked before it is used (RepeatQuestion).
    bool repeats = false;
    friend bool operator==(const TerminalTraits&, const TerminalTraits&) = default;
};
TerminalTraits DetectTerminal(const Environment& env, const TermCaps& entry, Multiplexer inner);

// The xterm 256-colour index nearest to `colour` among the cube and the grey ramp.
std::uint8_t Nearest256(const line::Rgb8& colour);
// The colour of an index of the cube or the grey ramp (16 to 255), as xterm's table has it.
line::Rgb8 Palette256(std::uint8_t index);

class ScreenWriter {
  public:
    // `erase_in_colour`: the terminal erases in the current background colour (most do; GNU
    // screen by default does not), so a run of blanks can be erased rather than written.
    // `repeats`: the terminal repeats the last glyph (REP), so a run of one glyph is sent once
    // (or from UseRepeats() on).
    explicit ScreenWriter(ColourMode mode, bool synchronized = true, bool erase_in_colour = true,
                          bool repeats = false);

    // Appends what changes the terminal from the last frame to `picture`, nothing when it
    // already shows it.
    void Frame(const line::Picture& picture, std::string& out);
    // The terminal's size: a larger terminal has the page in its middle, with black around it
    // as a monitor's border. The next frame draws all.
    void Fit(int width, int height);
    // The terminal's screen is no longer known (resized, cleared): the next frame draws all.
    void Invalidate() { known_ = false; }
    // From the next frame on, runs of one glyph are repeated (REP): the terminal showed it can.
    void UseRepeats() { style_.repeats = true; }
    // Asks the terminal whether it repeats the last glyph, where the rest of the run does not
    // wait for the answer: a space repeated three times at the start of the second row, then the
    // cursor's position asked for; it is kRepeatColumn where the terminal repeats. The next
    // frame clears the screen.
    static constexpr int kRepeatRow = 2, kRepeatColumn = 5;
    static std::string_view RepeatQuestion();
    // Replaces the page with a notice that the terminal is too small: the size needed, the
    // size it has, and how to quit; and where the `status_rows` of tmux's status line are what
    // it lacks, that too.
    void TooSmallNotice(int width, int height, int status_rows, std::string& out);
    // Asks the terminal to resize its text area (xterm's window operations; terminals that do
    // not allow it ignore the request).
    static void AskForSize(int columns, int rows, std::string& out);

    // Sequences that take the terminal over for the run and give it back.
    // `title`: the window's title is the program's name meanwhile (DetectTitleStack).
    static std::string EnterSequence(bool title);
    static std::string LeaveSequence(bool title);
    // The end of a synchronized update, and whether the bytes `sent` began one they did not end
    // (a frame cut short): terminals complain of an end without its beginning.
    static std::string_view EndUpdate();
    static bool UpdateLeftOpen(std::string_view sent);
    // The page's non-blank top rows, printed where the terminal's cursor stands (after the run,
    // in the normal screen) and cut to `width` columns, each row ending in CR LF. A page of
    // nothing but the console's plain grey-on-black text is printed in the terminal's own
    // colours, so that it reads on a light background as on a dark one; any other page is
    // printed as the block it is, every cell in its own colours, black included.
    static void Reprint(const line::Picture& picture, ColourMode mode, int width, std::string& out);

  private:
    Shown Resolve(const line::Look& look, bool under_cursor);
    std::uint32_t Code(const line::Rgb8& colour);
    // Black blanks around the page, where erasing does not leave them.
    void PaintBorder(std::string& out) const;

    PaintStyle style_;
    bool synchronized_;
    bool known_ = false;                     // state_ and cursor_visible_ are what the terminal has
    int width_ = kColumns, height_ = kRows;  // the terminal's size
    TerminalState state_;
    bool cursor_visible_ = false;
    // The codes of the last colours resolved.
    std::array<std::pair<line::Rgb8, std::uint32_t>, 4> recent_codes_{};
    std::size_t recent_next_ = 0;
};

}  // namespace pc::terminal
