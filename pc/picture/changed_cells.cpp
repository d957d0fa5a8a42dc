#include "pc/picture/changed_cells.h"

#include <algorithm>
#include <array>
#include <optional>

namespace pc::picture {

namespace {

// The cell the cursor is drawn in, and its rows, in one frame; none when it does not show.
struct ShownCursor {
    int cell;
    CursorRows rows;
    friend bool operator==(const ShownCursor&, const ShownCursor&) = default;
};

std::optional<ShownCursor> CursorIn(ShownFrame f) {
    const VideoState& s = f.state;
    // The adapter places the cursor by its offset in the page, as the rasteriser does: a
    // column past the row's end is a cell of the next row.
    const int cell = s.cursor_row * kColumns + s.cursor_column;
    if (!CursorBlinkShows(f.frame) || cell >= kCells) return std::nullopt;
    const std::optional<CursorRows> rows = CursorRowsOf(s.cursor_shape);
    if (!rows) return std::nullopt;
    return ShownCursor{cell, *rows};
}

bool SameTextColours(const ColourTable& a, const ColourTable& b) {
    return std::all_of(kTextColourEntry.begin(), kTextColourEntry.end(), [&](std::uint8_t e) {
        return a[e].red == b[e].red && a[e].green == b[e].green && a[e].blue == b[e].blue;
    });
}

// Whether a cell with attribute bit 7 looks different: blinking switched on or off, or its
// phase changed while it blinks.
bool BlinkingCellsChange(ShownFrame before, ShownFrame after) {
    if (before.state.blink != after.state.blink) return true;
    return after.state.blink &&
           TextBlinkShowsForeground(before.frame) != TextBlinkShowsForeground(after.frame);
}

}  // namespace

std::vector<CellRect> ChangedCells(ShownFrame before, ShownFrame after) {
    const VideoState &a = before.state, &b = after.state;
    if (a.font != b.font || !SameTextColours(a.dac, b.dac)) return {kWholePage};

    std::array<bool, kCells> changed{};
    const bool blinking_change = BlinkingCellsChange(before, after);
    for (int cell = 0; cell < kCells; ++cell) {
        const int i = 2 * cell;
        changed[cell] = a.page[i] != b.page[i] || a.page[i + 1] != b.page[i + 1] ||
                        (blinking_change && (AttrBit7(a.page[i + 1]) || AttrBit7(b.page[i + 1])));
    }
    const std::optional<ShownCursor> was = CursorIn(before), is = CursorIn(after);
    if (was != is) {
        if (was) changed[was->cell] = true;
        if (is) changed[is->cell] = true;
    }

    std::vector<CellRect> blocks;
    std::optional<CellRect> open;  // the block of the run of changed rows so far
    for (int row = 0; row < kRows; ++row) {
        const bool* first = &changed[row * kColumns];
        const bool* last = first + kColumns;
        const bool* left = std::find(first, last, true);
        if (left == last) {
            if (open) blocks.push_back(*open);
            open.reset();
            continue;
        }
        const int from = static_cast<int>(left - first);
        const int to = kColumns - static_cast<int>(std::find(std::reverse_iterator(last),
                                                             std::reverse_iterator(left), true) -
                                                   std::reverse_iterator(last));
        if (!open) {
            open = CellRect{from, row, to - from, 1};
            continue;
        }
        const int begin = std::min(open->column, from);
        const int end = std::max(open->column + open->columns, to);
        open = CellRect{begin, open->row, end - begin, open->rows + 1};
    }
    if (open) blocks.push_back(*open);
    return blocks;
}

}  // namespace pc::picture
