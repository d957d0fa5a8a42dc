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
    if (first < kBiosScaleLines && last < kBiosScaleLines) {
        first = EmulatedRow(first);
        last = EmulatedRow(last);
    }
    last = std::min(last, kGlyphRows - 1);
    if (first > last) return std::nullopt;
    return CursorRows{first, last};
}

bool DependsOnBlinkPhase(const VideoState& state) {
    if (state.cursor_column < kColumns && state.cursor_row < kRows &&
        CursorRowsOf(state.cursor_shape))
        return true;
    if (!state.blink) return false;
    for (int i = 1; i < kPageBytes; i += 2)
        if (AttrBit7(state.page[i])) return true;
    return false;
}

void Rasterise(const VideoState& state, std::int64_t frame, std::span<std::uint8_t> out) {
    RasteriseCells(state, frame, kWholePage, out);
}

FrameLook FrameLookOf(const VideoState& state, std::int64_t frame) {
    return {TextBlinkShowsForeground(frame),
            CursorBlinkShows(frame) ? CursorRowsOf(state.cursor_shape) : std::nullopt,
            state.cursor_row * kColumns + state.cursor_column};
}

CellDots CellDotsOf(const VideoState& state, const FrameLook& look, int cell) {
    const std::uint8_t code = state.page[2 * cell];
    const std::uint8_t attr = state.page[2 * cell + 1];
    CellDots dots{{}, Foreground(attr), Background(attr)};
    bool hide_glyph = false;
    if (AttrBit7(attr)) {
        if (state.blink)
            hide_glyph = !look.foreground_shows;
        else
            dots.back += 8;
    }
    const bool cursor_here = look.cursor && cell == look.cursor_cell;
    const std::uint8_t* glyph = &state.font[code * kGlyphRows];
    for (int row = 0; row < kGlyphRows; ++row) {
        unsigned bits = hide_glyph ? 0 : glyph[row];
        // Nine dots: the glyph's eight, then the ninth as bit 0 of the widened pattern.
        bits = bits << 1 | (ExtendsNinthColumn(code) ? bits & 1 : 0);
        if (cursor_here && row >= look.cursor->first && row <= look.cursor->last) bits = 0x1FF;
        dots.rows[row] = static_cast<std::uint16_t>(bits);
    }
    return dots;
}

bool SameDots(const CellDots& a, const ColourTable& dac_a, const CellDots& b,
              const ColourTable& dac_b) {
    if (a.rows != b.rows) return false;
    // A colour counts only where some dot is drawn in it.
    bool any_fore = false, any_back = false;
    for (std::uint16_t bits : a.rows) {
        any_fore |= bits != 0;
        any_back |= bits != 0x1FF;
    }
    const auto colour = [](const ColourTable& dac, std::uint8_t c) {
        return dac[kTextColourEntry[c]];
    };
    return (!any_fore || colour(dac_a, a.fore) == colour(dac_b, b.fore)) &&
           (!any_back || colour(dac_a, a.back) == colour(dac_b, b.back));
}

namespace {

// The cells' dots, each put where it goes by `put(dot index, colour)` in the colours of
// `colours` (the 16 text colours, as the output takes them).
template <class Colour, class Put>
void DrawCells(const VideoState& state, std::int64_t frame, CellRect cells,
               const std::array<Colour, 16>& colours, Put put) {
    const FrameLook look = FrameLookOf(state, frame);
    for (int cell_row = cells.row; cell_row < cells.row + cells.rows; ++cell_row) {
        for (int column = cells.column; column < cells.column + cells.columns; ++column) {
            const CellDots dots = CellDotsOf(state, look, cell_row * kColumns + column);
            const Colour fore = colours[dots.fore], back = colours[dots.back];
            const std::size_t first =
                static_cast<std::size_t>(cell_row) * kGlyphRows * kScreenWidth +
                static_cast<std::size_t>(column) * kCellWidth;
            for (int row = 0; row < kGlyphRows; ++row) {
                const unsigned bits = dots.rows[row];
                std::size_t at = first + static_cast<std::size_t>(row) * kScreenWidth;
                for (int dot = kCellWidth - 1; dot >= 0; --dot)
                    put(at++, (bits >> dot) & 1 ? fore : back);
            }
        }
    }
}

std::array<Rgb8, 16> TextColours(const VideoState& state) {
    std::array<Rgb8, 16> colours;
    for (int c = 0; c < 16; ++c) {
        const Rgb6& e = state.dac[kTextColourEntry[c]];
        colours[c] = {WidenComponent(e.red), WidenComponent(e.green), WidenComponent(e.blue)};
    }
    return colours;
}

}  // namespace

void RasteriseCells(const VideoState& state, std::int64_t frame, CellRect cells,
                    std::span<std::uint8_t> out) {
    DrawCells(state, frame, cells, TextColours(state), [&out](std::size_t at, const Rgb8& c) {
        std::uint8_t* p = &out[at * 3];
        p[0] = c.red;
        p[1] = c.green;
        p[2] = c.blue;
    });
}

void RasteriseCells(const VideoState& state, std::int64_t frame, CellRect cells, PixelShifts shifts,
                    std::span<std::uint32_t> out) {
    std::array<std::uint32_t, 16> colours;
    const std::array<Rgb8, 16> rgb = TextColours(state);
    for (int c = 0; c < 16; ++c)
        colours[c] = std::uint32_t{rgb[c].red} << shifts.red |
                     std::uint32_t{rgb[c].green} << shifts.green |
                     std::uint32_t{rgb[c].blue} << shifts.blue;
    std::uint32_t* p = out.data();
    DrawCells(state, frame, cells, colours, [p](std::size_t at, std::uint32_t c) { p[at] = c; });
}

FramePixels Rasterise(const VideoState& state, std::int64_t frame) {
    FramePixels picture(kPictureBytes);
    Rasterise(state, frame, picture);
    return picture;
}

}  // namespace pc
