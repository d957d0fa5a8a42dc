/*
 * Turns a snapshot of the machine's text page, font and colour table into RGB bytes, cell by cell.
 * Once the snapshot is taken the machine is not read again, and each way of drawing ends in the
 * same cell loop. The cursor's rows come from one function both for drawing and for deciding
 * whether the blink phase matters, so the two agree on when a cursor exists.
 */
#include "pc/vga_raster.h"

#include <algorithm>
#include <array>

namespace pc {

namespace {

// Line-graphics mode: the ninth dot column repeats the eighth for these codes only.
constexpr bool ExtendsNinthColumn(std::uint8_t code) {
    return code >= 0xC0 && code <= 0xDF;
}

constexpr int kBiosScaleLines = 8;

int EmulatedRow(int line) {
    return line < kBiosScaleLines / 2 ? line : line + kGlyphRows - kBiosScaleLines - 1;
}

struct Rgb8 {
    std::uint8_t red, green, blue;
};

}  // namespace

VideoState VideoStateOf(const Machine& machine) {
    return {machine.page,
            machine.font,
            machine.dac,
            machine.blink,
            machine.bios.CursorShape(),
            machine.bios.CursorColumn(),
            machine.bios.CursorRow()};
}

std::optional<CursorRows> CursorRowsOf(std::uint16_t shape) {
    if (CursorHiddenBit(shape)) return std::nullopt;
    int first = CursorStartLine(shape), last = CursorEndLine(shape);
    // Both ends convert or neither does, since one converted end would mix two scales.
    if (first < kBiosScaleLines && last < kBiosScaleLines) {
        first = EmulatedRow(first);
        last = EmulatedRow(last);
    }
    // A start past row 15 then lies below the cut end, so it gives no cursor as well.
    last = std::min(last, kGlyphRows - 1);
    if (first > last) return std::nullopt;
    return CursorRows{first, last};
}

bool DependsOnBlinkPhase(const VideoState& state) {
    if (state.cursor_column < kColumns && state.cursor_row < kRows &&
        CursorRowsOf(state.cursor_shape))
        return true;
    if (!state.blink) return false;
    // Attributes are the odd bytes of the page, each after its character code.
    for (int i = 1; i < kPageBytes; i += 2)
        if (AttrBit7(state.page[i])) return true;
    return false;
}

void Rasterise(const VideoState& state, std::int64_t frame, std::span<std::uint8_t> out) {
    RasteriseCells(state, frame, kWholePage, out);
}

// Nothing is clipped here: the cells must lie on the page, and the output must hold the whole
// picture even when few cells are drawn.
void RasteriseCells(const VideoState& state, std::int64_t frame, CellRect cells,
                    std::span<std::uint8_t> out) {
    std::array<Rgb8, 16> colours;
    for (int c = 0; c < 16; ++c) {
        const Rgb6& e = state.dac[kTextColourEntry[c]];
        colours[c] = {WidenComponent(e.red), WidenComponent(e.green), WidenComponent(e.blue)};
    }
    const bool foreground_phase = TextBlinkShowsForeground(frame);
    const std::optional<CursorRows> cursor =
        CursorBlinkShows(frame) ? CursorRowsOf(state.cursor_shape) : std::nullopt;
    const int cursor_cell = state.cursor_row * kColumns + state.cursor_column;

    for (int cell_row = cells.row; cell_row < cells.row + cells.rows; ++cell_row) {
        for (int column = cells.column; column < cells.column + cells.columns; ++column) {
            const int cell = cell_row * kColumns + column;
            const std::uint8_t code = state.page[2 * cell];
            const std::uint8_t attr = state.page[2 * cell + 1];
            const Rgb8 fore = colours[Foreground(attr)];
            Rgb8 back = colours[Background(attr)];
            bool hide_glyph = false;
            // Bit 7 has one of two meanings: with blinking on it hides the glyph in the off phase,
            // otherwise it picks the bright background, so background 1 becomes colour 9.
            if (AttrBit7(attr)) {
                if (state.blink)
                    hide_glyph = !foreground_phase;
                else
                    back = colours[Background(attr) + 8];
            }
            const bool cursor_here = cursor && cell == cursor_cell;
            const std::uint8_t* glyph = &state.font[code * kGlyphRows];
            const int x0 = column * kCellWidth;
            const int y0 = cell_row * kGlyphRows;
            for (int row = 0; row < kGlyphRows; ++row) {
                // A row of FFh becomes 1FEh when shifted; code C4h copies bit 0 and gets 1FFh,
                // while a letter keeps 1FEh and a background dot on the right.
                unsigned bits = hide_glyph ? 0 : glyph[row];
                // Nine dots: the glyph's eight, then the ninth as bit 0 of the widened pattern.
                bits = bits << 1 | (ExtendsNinthColumn(code) ? bits & 1 : 0);
                // Set after the glyph's bits, so the cursor shows in the foreground colour across
                // all nine dots even where blinking hides the character.
                if (cursor_here && row >= cursor->first && row <= cursor->last) bits = 0x1FF;
                std::uint8_t* p =
                    &out[(static_cast<std::size_t>(y0 + row) * kScreenWidth + x0) * 3];
                // Bit 8 is the leftmost dot, so counting down writes the row left to right.
                for (int dot = kCellWidth - 1; dot >= 0; --dot) {
                    const Rgb8& c = (bits >> dot) & 1 ? fore : back;
                    *p++ = c.red;
                    *p++ = c.green;
                    *p++ = c.blue;
                }
            }
        }
    }
}

FramePixels Rasterise(const VideoState& state, std::int64_t frame) {
    FramePixels picture(kPictureBytes);
    Rasterise(state, frame, picture);
    return picture;
}

}  // namespace pc
