/*
 * Turns the machine's page, colour table and cursor into a Picture that stands on its own, with
 * colours already resolved to RGB, so two moments can be compared cell by cell.
 */
#include "pc/line/text_picture.h"

#include <numeric>

namespace pc::line {

Rgb8 Widen(const Rgb6& c) {
    // Adding 31, half of 63, rounds to nearest: 32 gives 8191 / 63 = 130, and 63 gives 255.
    auto widen = [](std::uint8_t v) { return static_cast<std::uint8_t>((v * 255 + 31) / 63); };
    return {widen(c.red), widen(c.green), widen(c.blue)};
}

Picture PictureOf(const Machine& m) {
    GlyphSubstitutes itself;
    std::iota(itself.begin(), itself.end(), 0);
    return PictureOf(m, itself);
}

Picture PictureOf(const Machine& m, const GlyphSubstitutes& glyphs) {
    Picture p;
    std::array<Rgb8, 16> colours;
    for (std::uint8_t c = 0; c < 16; ++c) colours[c] = Widen(m.TextColour(c));
    for (int i = 0; i < kCells; ++i) {
        const std::uint8_t attr = m.page[2 * i + 1];
        std::uint8_t back = Background(attr);
        const bool bit7 = AttrBit7(attr);
        // With blinking off, attribute 9Eh has background 1 + 8 = 9 and foreground 14.
        if (bit7 && !m.blink) back |= 0x08;
        p.cells[i] = {glyphs[m.page[2 * i]], colours[Foreground(attr)], colours[back],
                      bit7 && m.blink};
    }
    p.cursor_column = m.bios.CursorColumn();
    p.cursor_row = m.bios.CursorRow();
    p.cursor_visible = !CursorHiddenBit(m.bios.CursorShape()) && p.cursor_column < kColumns &&
                       p.cursor_row < kRows;
    return p;
}

void AppendNumber(std::string& out, unsigned n) {
    // Ten digits hold 4294967295, the largest 32-bit value. They are made lowest first, so they
    // are appended backwards.
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (count > 0) out += digits[--count];
}

}  // namespace pc::line
