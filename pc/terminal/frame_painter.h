#pragma once
// How the screen writer changes what a terminal shows into a new page for as few bytes as it
// can: the cells in the terms the terminal is told, its pen and cursor, and two ways of painting
// a frame, along the rows or colour by colour, of which the writer sends the shorter.
#include <array>
#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace pc::terminal {

// How colours are named to the terminal.
enum class ColourMode {
    kTrueColour,  // SGR 38;2 / 48;2 with 8-bit components
    k256,         // the nearest of the xterm 6x6x6 cube and grey ramp
};

// Colour codes: 24-bit RGB (in 24-bit colour), or a 256-colour index (in 256 colours, or with
// kPaletteCode where the palette holds the 24-bit colour exactly, being shorter to name), or one
// of these.
constexpr std::uint32_t kPaletteCode = 1u << 24;
constexpr std::uint32_t kAnyColour = 0xFFFFFFFF;      // a colour that does not show
constexpr std::uint32_t kDefaultColour = 0xFFFFFFFE;  // the terminal's own
constexpr std::uint32_t kUnknownColour = 0xFFFFFFFD;  // a pen not known

// A cell as the terminal is told it. A blank (a space, or a glyph in its background's colour)
// is a space whose foreground is kAnyColour, blinking or not.
struct Shown {
    std::uint8_t character = 0x20;  // code page 437
    std::uint32_t fore = kAnyColour, back = kDefaultColour;
    bool blink = false;
    bool blank() const { return fore == kAnyColour; }
    friend bool operator==(const Shown&, const Shown&) = default;
};

struct Pen {
    std::uint32_t fore = kUnknownColour, back = kUnknownColour;
    bool blink = false;
    friend bool operator==(const Pen&, const Pen&) = default;
};

// What the terminal has: its cells, pen and cursor (a column < 0: not known).
struct TerminalState {
    std::array<Shown, kCells> cells{};
    Pen pen;
    int column = -1, row = -1;
    int left = 0, top = 0;  // where the page's first cell is on the terminal
};

struct PaintStyle {
    ColourMode mode;
    bool erase_in_colour;  // the terminal erases in the current background colour
    bool repeats = false;  // the terminal repeats the last glyph (REP)
};

using Page = std::array<Shown, kCells>;

// Appends what turns `state` into `want`, row by row from the top-left corner.
void PaintByRows(TerminalState& state, const Page& want, const PaintStyle& style, std::string& out);
// The same, a pen at a time: each set once and all its cells written before the next.
void PaintByPens(TerminalState& state, const Page& want, const PaintStyle& style, std::string& out);
// Takes the cursor to (column, row) the shortest way.
void MoveTo(TerminalState& state, int column, int row, std::string& out);

// "38;2;r;g;b" or "38;5;n" for a colour code (base 38 for the foreground, 48 for the background).
void AppendColour(std::string& out, unsigned base, std::uint32_t code, ColourMode mode);

// The most parameters an SGR sequence is given: mlterm ignores a longer one whole (a reset and
// two 24-bit colours take eleven).
constexpr unsigned kMostSgrParameters = 10;
// The SGR sequences that change the pen `from` (an unknown one: reset first) to `to`, nothing
// when it is the same.
void AppendPenChange(std::string& out, const Pen& from, const Pen& to, ColourMode mode);

}  // namespace pc::terminal
