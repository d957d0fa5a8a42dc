#pragma once
// The picture drawn by the processor at the size it has in the window, into 32-bit pixels, the
// same way the textured passes draw it: dot for dot at whole multiples; at any other size from
// the picture enlarged by the whole multiples just past it, shrunk with linear filtering. Each
// screen pixel then comes from at most two dots in each direction, so a change of a few dots
// needs only the few screen pixels around them drawn again.
#include <cstdint>
#include <span>
#include <vector>

#include "pc/vga_raster.h"
#include "pc/window/picture_layout.h"

namespace pc::window {

// One screen pixel along one direction: dots `first` and `second` mixed, `weight` 256ths of
// the second.
struct Tap {
    int first, second, weight;
    friend bool operator==(const Tap&, const Tap&) = default;
};
constexpr int kWeightOne = 256;

// The taps of `pixels` screen pixels showing `dots` dots.
std::vector<Tap> AxisTaps(int dots, int pixels);

// Where a pixel's red, green and blue bytes sit in its 32 bits.
struct PixelShifts {
    int red, green, blue;
};

struct PictureScale {
    Rect place;  // the picture's place in the window
    std::vector<Tap> across, down;
    bool across_unmixed = false;  // every pixel across from one dot, as at whole multiples
};
PictureScale ScaleFor(Rect place);

// The window pixels whose colour depends on the dots in `dots` (a block of the picture).
Rect PixelsShowing(const PictureScale& scale, Rect dots);

// Draws the window pixels in `pixels` (inside the picture's place) from `picture` into `out`,
// the window's pixels, `pitch` pixels a row.
void DrawScaled(const PictureScale& scale, std::span<const std::uint8_t> picture, Rect pixels,
                PixelShifts shifts, std::uint32_t* out, int pitch);

}  // namespace pc::window
