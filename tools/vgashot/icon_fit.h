#pragma once
// A part of a picture made into a square icon.
#include "png_file.h"

namespace vgashot {

struct DotRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The dots of `area`, which must lie inside `image`.
RgbImage Cropped(const RgbImage& image, const DotRect& area);

// `image` centred on a black square as wide as its longer side, then scaled to `size` x `size`:
// each pixel the average of the dots it covers, parts of dots by their share, so a picture of
// dots keeps its colours and its weight at any size.
RgbImage FittedSquare(const RgbImage& image, int size);

}  // namespace vgashot
