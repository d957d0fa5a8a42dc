#pragma once
// Which cells of the VGA picture differ between two frames, so that a host redraws only those:
// the cells whose character or attribute changed, the cursor's cell where it moved, changed
// shape or blinked, the blinking cells where their phase or the blink bit changed, and the
// whole page where the font or a text colour changed.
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
// order from the top, none overlapping: one block for each run of changed rows, as wide as
// their changes reach. Empty when the two frames look the same.
std::vector<CellRect> ChangedCells(ShownFrame before, ShownFrame after);

}  // namespace pc::picture
