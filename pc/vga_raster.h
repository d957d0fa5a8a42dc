#pragma once
// The picture a VGA scans out in 80x25 colour text: 720x400 dots, 25 rows of 80 cells of 9x16
// dots, 70.087 frames a second. Pure: the same state and frame number give the same pixels,
// so the window, the PNG tool and the tests all see one picture.
//
// A cell's dots:
//   dot columns 0-7   the glyph row's bits 7..0 in the loaded font
//   dot column 8      line-graphics mode (as the BIOS sets it for text): a copy of column 7
//                     for codes C0h-DFh, so box and block characters join up; background for
//                     every other code
// Colours: text colour -> attribute controller (kTextColourEntry) -> colour table entry,
// whose 6-bit components are widened to 8 bits.
// Blinking counts frames from power-on: attribute bit 7 hides the foreground for 16 frames of
// every 32 while blinking is on; the cursor shows 16 frames of every 32.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "pc/machine.h"

namespace pc {

constexpr int kCellWidth = 9;
constexpr int kScreenWidth = kColumns * kCellWidth;  // 720
constexpr int kScreenHeight = kRows * kGlyphRows;    // 400
constexpr int kPictureBytes = kScreenWidth * kScreenHeight * 3;

// Pixels as three bytes (red, green, blue), rows from the top, each row left to right.
using FramePixels = std::vector<std::uint8_t>;

// The same pixels as a display takes them, one 32-bit word each: where red, green and blue
// sit in the word (the rest is zero).
struct PixelShifts {
    int red, green, blue;
    friend bool operator==(const PixelShifts&, const PixelShifts&) = default;
};
constexpr PixelShifts kXrgb{16, 8, 0};
using FramePixels32 = std::vector<std::uint32_t>;
constexpr int kPictureDots = kScreenWidth * kScreenHeight;

// A 6-bit DAC component as the 8-bit level the monitor shows: 0 -> 0, 63 -> 255, rounded.
constexpr std::uint8_t WidenComponent(std::uint8_t c6) {
    return static_cast<std::uint8_t>((c6 * 255 + 31) / 63);
}

// What the adapter draws a frame from.
struct VideoState {
    TextPage page{};
    Font font{};
    ColourTable dac{};
    bool blink = true;
    std::uint16_t cursor_shape = kDefaultCursorShape;
    std::uint8_t cursor_column = 0, cursor_row = 0;  // from 0
    friend bool operator==(const VideoState&, const VideoState&) = default;
};
VideoState VideoStateOf(const Machine& machine);

// Frame k is the picture shown from retrace k on; these tell the blink phases of frame k.
// Both phases change only at whole multiples of kBlinkPhaseFrames.
constexpr int kBlinkPhaseFrames = 16;
constexpr bool TextBlinkShowsForeground(std::int64_t frame) {
    return frame / kBlinkPhaseFrames % 2 == 0;
}
constexpr bool CursorBlinkShows(std::int64_t frame) {
    return frame / kBlinkPhaseFrames % 2 == 0;
}
// The start of the retrace at which the blink phases next change after `now`.
constexpr Time NextBlinkPhaseChange(Time now) {
    return RetraceStart((RetraceIndexAt(now) / kBlinkPhaseFrames + 1) * kBlinkPhaseFrames);
}

// Whether the frames of `state` differ between blink phases: a cursor that shows on the page,
// or a cell with attribute bit 7 while blinking is on.
bool DependsOnBlinkPhase(const VideoState& state);

// The cursor's first and last dot rows (0-15) in its cell.
struct CursorRows {
    int first, last;
    friend bool operator==(const CursorRows&, const CursorRows&) = default;
};
// The BIOS cursor shape on the 16-row cell, as the VGA BIOS's cursor emulation sets the
// hardware: lines 0-3 of the 8-line scale keep their distance from the top of the cell, lines
// 4-7 keep theirs from its bottom, one row above the last as on the adapter (so the default
// 0607h is rows 13-14, the mode set's own underline, and 0506h rows 12-13). A shape with a line
// from 8 up is already in rows of the cell and is taken unchanged, cut at the cell's last row.
// None when bit 5 hides it or it starts below its end.
std::optional<CursorRows> CursorRowsOf(std::uint16_t shape);

// A block of whole cells, from 0.
struct CellRect {
    int column, row, columns, rows;
    friend bool operator==(const CellRect&, const CellRect&) = default;
};
constexpr CellRect kWholePage{0, 0, kColumns, kRows};

// What one cell shows in a frame: its nine dots in each of its rows (bit 8 the leftmost, set
// where the foreground shows: the glyph, the ninth column, the cursor) and the text colours
// (0-15) of its foreground and background dots, after blinking.
struct CellDots {
    std::array<std::uint16_t, kGlyphRows> rows;
    std::uint8_t fore, back;
};
// What every cell of a frame shares: the blink phases and the cursor.
struct FrameLook {
    bool foreground_shows;             // blinking cells show their glyph
    std::optional<CursorRows> cursor;  // none in its hidden phase, or when it is off
    int cursor_cell;                   // its offset in the page; may lie past the page
};
FrameLook FrameLookOf(const VideoState& state, std::int64_t frame);
CellDots CellDotsOf(const VideoState& state, const FrameLook& look, int cell);
// The text colours of a cell's foreground and background dots, after blinking, and whether
// the blink phase hides its glyph: CellDotsOf without the dots.
struct CellColours {
    std::uint8_t fore, back;
    bool glyph_hidden;
};
CellColours CellColoursOf(const VideoState& state, const FrameLook& look, int cell);
// Whether some dot of each glyph of `font` (by code, the ninth column included, the cursor not)
// shows the foreground, and whether some dot shows the background.
struct GlyphInks {
    bool fore, back;
};
std::array<GlyphInks, 256> GlyphInksOf(const Font& font);
// Whether cells `a` and `b` are drawn in the same dots, each frame in its own colours.
bool SameDots(const CellDots& a, const ColourTable& dac_a, const CellDots& b,
              const ColourTable& dac_b);

// Draws frame `frame` of `state` into `out` (kPictureBytes bytes).
void Rasterise(const VideoState& state, std::int64_t frame, std::span<std::uint8_t> out);
// The same, only the dots of the cells in `cells`; the rest of `out` is left as it is.
void RasteriseCells(const VideoState& state, std::int64_t frame, CellRect cells,
                    std::span<std::uint8_t> out);
FramePixels Rasterise(const VideoState& state, std::int64_t frame);
// The dots of the cells in `cells` as 32-bit pixels laid out as `shifts` says, into `out`
// (kPictureDots words).
void RasteriseCells(const VideoState& state, std::int64_t frame, CellRect cells, PixelShifts shifts,
                    std::span<std::uint32_t> out);

}  // namespace pc
