#include "pc/picture/changed_cells.h"

#include <algorithm>
#include <array>
#include <optional>

namespace pc::picture {

namespace {

// Unchanged cells between two changed ones that are drawn again with them rather than
// splitting the row: a block of its own costs the hosts more than a few cells drawn again.
constexpr int kJoinedGap = 3;

// Whether each cell of the page shows other dots, or its dots in other colours, in `after`.
// Most cells of most frames keep their character, attribute and glyph: their dots are the
// same, and only the colours those dots show are compared (a fade's step). The rest are
// compared dot for dot.
std::array<bool, kCells> CellsThatLookDifferent(ShownFrame before, ShownFrame after) {
    const VideoState &a = before.state, &b = after.state;
    const FrameLook was = FrameLookOf(a, before.frame);
    const FrameLook is = FrameLookOf(b, after.frame);
    const bool same_font = a.font == b.font;
    const bool same_blinking =
        a.blink == b.blink && (!a.blink || was.foreground_shows == is.foreground_shows);
    std::array<bool, 16> same_colour;
    bool all_colours_same = true;
    for (int c = 0; c < 16; ++c) {
        same_colour[c] = a.dac[kTextColourEntry[c]] == b.dac[kTextColourEntry[c]];
        all_colours_same &= same_colour[c];
    }
    const auto cursor_in = [](const FrameLook& look, int cell) {
        return look.cursor && look.cursor_cell == cell;
    };
    // Which colours each glyph shows, found once a frame and only when some colour moved.
    std::optional<std::array<GlyphInks, 256>> inks;
    std::array<bool, kCells> changed{};
    for (int cell = 0; cell < kCells; ++cell) {
        const std::uint8_t code = a.page[2 * cell];
        const bool same_dots = same_font && same_blinking && code == b.page[2 * cell] &&
                               a.page[2 * cell + 1] == b.page[2 * cell + 1] &&
                               !cursor_in(was, cell) && !cursor_in(is, cell);
        if (!same_dots) {
            changed[cell] =
                !SameDots(CellDotsOf(a, was, cell), a.dac, CellDotsOf(b, is, cell), b.dac);
            continue;
        }
        if (all_colours_same) continue;
        if (!inks) inks = GlyphInksOf(a.font);
        const CellColours colours = CellColoursOf(a, was, cell);
        const GlyphInks shown = colours.glyph_hidden ? GlyphInks{false, true} : (*inks)[code];
        changed[cell] = (shown.fore && !same_colour[colours.fore]) ||
                        (shown.back && !same_colour[colours.back]);
    }
    return changed;
}

// The runs of changed cells along one row, as blocks one row high.
std::vector<CellRect> RunsOf(const bool* cells, int row) {
    std::vector<CellRect> runs;
    int column = 0;
    while (column < kColumns) {
        if (!cells[column]) {
            ++column;
            continue;
        }
        const int from = column;
        int to = column + 1;  // past the run's last changed cell
        for (int next = to; next < kColumns && next - to < kJoinedGap + 1; ++next)
            if (cells[next]) to = next + 1;
        runs.push_back({from, row, to - from, 1});
        column = to;
    }
    return runs;
}

}  // namespace

std::vector<CellRect> ChangedCells(ShownFrame before, ShownFrame after) {
    const std::array<bool, kCells> changed = CellsThatLookDifferent(before, after);
    std::vector<CellRect> blocks, open;  // open: the blocks that reach the row before
    for (int row = 0; row < kRows; ++row) {
        std::vector<CellRect> reaching;
        auto above = open.begin();
        for (CellRect run : RunsOf(&changed[row * kColumns], row)) {
            // A run under one of the same columns makes that block a row taller.
            while (above != open.end() && above->column < run.column) blocks.push_back(*above++);
            if (above != open.end() && above->column == run.column &&
                above->columns == run.columns) {
                run = {above->column, above->row, above->columns, above->rows + 1};
                ++above;
            }
            reaching.push_back(run);
        }
        blocks.insert(blocks.end(), above, open.end());
        open = std::move(reaching);
    }
    blocks.insert(blocks.end(), open.begin(), open.end());
    std::sort(blocks.begin(), blocks.end(), [](const CellRect& a, const CellRect& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    return blocks;
}

}  // namespace pc::picture
