/*
 * Turns a snapshot of text-mode video state into pixels, one cell at a time. The blink phases and
 * cursor are settled once per frame, then each cell's character and attribute become sixteen rows
 * of nine-bit patterns plus two text colour numbers. A shared drawing loop walks a block of cells
 * and passes each row to a writer, one for three-byte pixels and one for 32-bit words, so both
 * formats take their dots from the same code. Nothing is kept between calls, and the cell
 * comparison and ink helpers let a caller reason about dots without drawing them.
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

// A row of a glyph as its nine dots: the glyph's eight, then the ninth as bit 0.
unsigned NineDots(std::uint8_t code, std::uint8_t bits) {
    // The glyph byte moves up one place to leave bit 0 for the ninth dot: a byte of FFh gives 1FFh
    // for code DBh but 1FEh for code 41h.
    return unsigned{bits} << 1 | (ExtendsNinthColumn(code) ? bits & 1u : 0u);
}

int EmulatedRow(int line) {
    return line < kBiosScaleLines / 2 ? line : line + kGlyphRows - kBiosScaleLines - 1;
}

struct Rgb8 {
    std::uint8_t red, green, blue;
};

}  // namespace

VideoState VideoStateOf(const Machine& machine) {
    // The fields are filled by position, and column and row have the same type, so this order must
    // follow the struct's declaration.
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
    // Scaling applies only when both ends are on the 8-line scale; a shape such as 060Dh stays at
    // rows 6-13.
    if (first < kBiosScaleLines && last < kBiosScaleLines) {
        first = EmulatedRow(first);
        last = EmulatedRow(last);
    }
    // Only the end is cut. A start below the cell's last row is then greater than the end, and the
    // next test gives no cursor.
    last = std::min(last, kGlyphRows - 1);
    if (first > last) return std::nullopt;
    return CursorRows{first, last};
}

bool DependsOnBlinkPhase(const VideoState& state) {
    if (state.cursor_column < kColumns && state.cursor_row < kRows &&
        CursorRowsOf(state.cursor_shape))
        return true;
    if (!state.blink) return false;
    // Attributes are the odd bytes of the page, each after its character. A blank cell with bit 7
    // set counts too, though its look never changes.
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

CellColours CellColoursOf(const VideoState& state, const FrameLook& look, int cell) {
    const std::uint8_t attr = state.page[2 * cell + 1];
    CellColours colours{Foreground(attr), Background(attr), false};
    // Bit 7 either blinks the glyph or brightens the background, depending on the mode: with
    // blinking off, background 1 becomes 9.
    if (AttrBit7(attr)) {
        if (state.blink)
            colours.glyph_hidden = !look.foreground_shows;
        else
            colours.back += 8;
    }
    return colours;
}

CellDots CellDotsOf(const VideoState& state, const FrameLook& look, int cell) {
    const std::uint8_t code = state.page[2 * cell];
    const CellColours colours = CellColoursOf(state, look, cell);
    CellDots dots{{}, colours.fore, colours.back};
    const bool cursor_here = look.cursor && cell == look.cursor_cell;
    const std::uint8_t* glyph = &state.font[code * kGlyphRows];
    for (int row = 0; row < kGlyphRows; ++row) {
        unsigned bits = colours.glyph_hidden ? 0 : NineDots(code, glyph[row]);
        // The cursor is put in after blinking has cleared the glyph, so it stays visible over a
        // hidden character, in the cell's foreground colour and across all nine dots.
        if (cursor_here && row >= look.cursor->first && row <= look.cursor->last) bits = 0x1FF;
        dots.rows[row] = static_cast<std::uint16_t>(bits);
    }
    return dots;
}

std::array<GlyphInks, 256> GlyphInksOf(const Font& font) {
    std::array<GlyphInks, 256> inks{};
    for (int code = 0; code < 256; ++code) {
        for (int row = 0; row < kGlyphRows; ++row) {
            const unsigned bits =
                NineDots(static_cast<std::uint8_t>(code), font[code * kGlyphRows + row]);
            // One lit dot in any row is enough for the foreground, one unlit dot for the
            // background. A glyph of solid FFh rows has only foreground in C0h-DFh; elsewhere its
            // ninth column still shows background.
            inks[code].fore |= bits != 0;
            inks[code].back |= bits != 0x1FF;
        }
    }
    return inks;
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
        // Colours are compared as table entries, not as numbers, so two different text colours
        // that hold the same entry count as equal.
        return dac[kTextColourEntry[c]];
    };
    return (!any_fore || colour(dac_a, a.fore) == colour(dac_b, b.fore)) &&
           (!any_back || colour(dac_a, a.back) == colour(dac_b, b.back));
}

namespace {

// The cells' dots, row by row: `put_row(index of the row's first dot, its nine dots as bits,
// foreground, background)` in the colours of `colours` (the 16 text colours, as the output
// takes them).
template <class Colour, class PutRow>
void DrawCells(const VideoState& state, std::int64_t frame, CellRect cells,
               const std::array<Colour, 16>& colours, PutRow put_row) {
    const FrameLook look = FrameLookOf(state, frame);
    for (int cell_row = cells.row; cell_row < cells.row + cells.rows; ++cell_row) {
        for (int column = cells.column; column < cells.column + cells.columns; ++column) {
            const CellDots dots = CellDotsOf(state, look, cell_row * kColumns + column);
            const Colour fore = colours[dots.fore], back = colours[dots.back];
            // Indices count from the top left of the whole picture, even for a small block: the
            // cell at row 1, column 2 starts at 1 * 16 * 720 + 2 * 9 = 11538.
            const std::size_t first =
                static_cast<std::size_t>(cell_row) * kGlyphRows * kScreenWidth +
                static_cast<std::size_t>(column) * kCellWidth;
            for (int row = 0; row < kGlyphRows; ++row)
                put_row(first + static_cast<std::size_t>(row) * kScreenWidth, dots.rows[row], fore,
                        back);
        }
    }
}

// For each pattern of eight dots, all ones in the words of the dots that are set, leftmost
// first: a row's pixels are then its background with the foreground's bits put in by mask.
struct DotMasks {
    std::array<std::array<std::uint32_t, 8>, 256> of{};
    constexpr DotMasks() {
        for (unsigned bits = 0; bits < 256; ++bits)
            for (int dot = 0; dot < 8; ++dot)
                of[bits][dot] = (bits >> (7 - dot)) & 1 ? 0xFFFFFFFFu : 0u;
    }
};
constexpr DotMasks kDotMasks;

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
    // The cells must lie on the page and the output must have room for the whole picture, because
    // each row is written at its place in the full frame.
    DrawCells(state, frame, cells, TextColours(state),
              [&out](std::size_t at, unsigned bits, const Rgb8& fore, const Rgb8& back) {
                  std::uint8_t* p = &out[at * 3];
                  for (int dot = kCellWidth - 1; dot >= 0; --dot, p += 3) {
                      const Rgb8& c = (bits >> dot) & 1 ? fore : back;
                      p[0] = c.red;
                      p[1] = c.green;
                      p[2] = c.blue;
                  }
              });
}

void RasteriseCells(const VideoState& state, std::int64_t frame, CellRect cells, PixelShifts shifts,
                    std::span<std::uint32_t> out) {
    std::array<std::uint32_t, 16> colours;
    const std::array<Rgb8, 16> rgb = TextColours(state);
    // The colours are packed once per call, so the loop over the dots only copies or masks whole
    // words.
    for (int c = 0; c < 16; ++c)
        colours[c] = std::uint32_t{rgb[c].red} << shifts.red |
                     std::uint32_t{rgb[c].green} << shifts.green |
                     std::uint32_t{rgb[c].blue} << shifts.blue;
    std::uint32_t* p = out.data();
    DrawCells(state, frame, cells, colours,
              [p](std::size_t at, unsigned bits, std::uint32_t fore, std::uint32_t back) {
                  // The first eight dots by mask, a loop the compiler does many at a time; the
                  // ninth on its own.
                  const std::array<std::uint32_t, 8>& mask = kDotMasks.of[bits >> 1];
                  const std::uint32_t both = fore ^ back;
                  std::array<std::uint32_t, 8> dots;
                  // Where the mask is all ones, back ^ (fore ^ back) gives the foreground; where
                  // it is zero, the background remains. No branch is needed per dot.
                  for (int dot = 0; dot < 8; ++dot) dots[dot] = back ^ (both & mask[dot]);
                  std::copy(dots.begin(), dots.end(), p + at);
                  p[at + 8] = bits & 1 ? fore : back;
              });
}

FramePixels Rasterise(const VideoState& state, std::int64_t frame) {
    FramePixels picture(kPictureBytes);
    Rasterise(state, frame, picture);
    return picture;
}

}  // namespace pc
