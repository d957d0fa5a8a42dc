#pragma once
// Which cells of the VGA picture differ between two frames, so that a host redraws only those:
// the cells whose dots changed (their character, its glyph in the font, the cursor, the blink
// phase) or whose dots are drawn in another colour (an attribute, or a colour of the table
// that the cell shows). A fade's step redraws only the cells whose colours it moves.
#include <cstdint>
#include <vector>

#include "pc/vga_raster.h"

namespace pc::picture {

// A frame as shown: the state it was drawn from and its number (for the blink phases).
struct ShownFrame {
    const VideoState& state;
    std::int64_t frame;
};

// Blocks of cells that cover every cell whose dots differ between `before` and `after`, in
// order of their first row, then their first column, none overlapping: the runs of changed
// cells along each row (a few unchanged cells between two joining them), a run under one of
// the same columns in the row above making that one block. Empty when the frames look the
// same.
std::vector<CellRect> ChangedCells(ShownFrame before, ShownFrame after);

}  // namespace pc::picture
