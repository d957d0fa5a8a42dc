#pragma once
// The machine's picture as a host on a byte line sends it: each cell a code-page-437 character
// in two 8-bit colours, as the colour table makes them, and the cursor. The terminal and the
// door each turn it into their own escape sequences.
#include <array>
#include <cstdint>
#include <string>

#include "pc/line/glyph_substitutes.h"
#include "pc/machine.h"

namespace pc::line {

struct Rgb8 {
    std::uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(const Rgb8&, const Rgb8&) = default;
};
// A 6-bit colour-table component widened to 8 bits, rounded to nearest.
Rgb8 Widen(const Rgb6& colour);

// One cell as it looks.
struct Look {
    std::uint8_t character = 0x20;  // code page 437
    Rgb8 fore, back;
    bool blink = false;
    friend bool operator==(const Look&, const Look&) = default;
};

// The machine's picture as a line can show it.
struct Picture {
    std::array<Look, kCells> cells{};
    bool cursor_visible = false;
    std::uint8_t cursor_column = 0, cursor_row = 0;  // from 0
    friend bool operator==(const Picture&, const Picture&) = default;
};

// The picture at this moment: attributes through the attribute controller and the colour table,
// bit 7 as blinking or a bright background, the BIOS cursor; each code as itself, or as
// `glyphs` says the loaded font draws it.
Picture PictureOf(const Machine& machine);
Picture PictureOf(const Machine& machine, const GlyphSubstitutes& glyphs);

// Appends `n` in decimal, as the numbers of escape sequences are written.
void AppendNumber(std::string& out, unsigned n);

}  // namespace pc::line
