#pragma once
// A part of a picture made into a square icon.
#include "png_file.h"

namespace vgashot {

struct DotRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The dots of `area`, which must lie inside `image`.
RgbImage Cropped(const RgbImage& image, const DotRect& area);

// `image` as a square icon of `size` x `size` pixels, drawn in blocks of `block` dots (a half
// cell of the text page: the pictures' own pixels): each block becomes one even-coloured part
// of the icon, the average of its dots, so a shade's dither shows as its mixed tone and no
// pattern of dots beats against the icon's pixels. A size that is a multiple of the blocks
// across and down draws each block as a whole square of pixels. The background (black and the
// dark grey of shadows, wherever the picture's edge reaches it through them) is transparent: a
// block's opacity is the share of its dots that are not background, its colour their average.
RgbImage Icon(const RgbImage& image, int size, const DotRect& block);

}  // namespace vgashot
