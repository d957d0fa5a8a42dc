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

struct PictureScale {
    Rect place;  // the picture's place in the window
    std::vector<Tap> across, down;
    bool across_unmixed = false;  // every pixel across from one dot, as at whole multiples
};
PictureScale ScaleFor(Rect place);

// The window pixels whose colour depends on the dots in `dots` (a block of the picture).
Rect PixelsShowing(const PictureScale& scale, Rect dots);

// The picture drawn at its place from frame to frame, a change only where its dots are. At
// whole multiples across (as a 4:3 window at 720 or 1440 pixels wide) each row of pixels is a
// row of dots repeated, or two rows mixed, read from the picture itself. At any other width the
// picture is kept enlarged across, one row of pixels for each row of dots, so a change is
// enlarged only where its dots are, and the rows down the window are mixed from the rows held.
class ScaledRows {
  public:
    explicit ScaledRows(const PictureScale& scale);
    const PictureScale& scale() const { return scale_; }

    // Takes the dots in `dots` (a block of the picture) from `picture` (kPictureDots pixels in
    // the window's layout) anew.
    void Take(std::span<const std::uint32_t> picture, Rect dots);
    // Draws the window pixels in `pixels` (inside the picture's place) into `out`, the window's
    // pixels, `pitch` pixels a row, from `picture` as last taken.
    void Draw(std::span<const std::uint32_t> picture, Rect pixels, std::uint32_t* out, int pitch);

  private:
    void DrawRepeated(std::span<const std::uint32_t> picture, Rect pixels, std::uint32_t* out,
                      int pitch);
    void DrawKept(Rect pixels, std::uint32_t* out, int pitch) const;

    PictureScale scale_;
    int repeat_ = 0;  // pixels across each dot, where that is a whole number; 0 otherwise
    std::vector<std::uint32_t> rows_;   // otherwise kScreenHeight rows of scale_.place.w pixels
    std::vector<std::uint32_t> mixed_;  // a row of dots mixed from two
};

}  // namespace pc::window
