#pragma once
// Where the 720x400 picture goes in the window. A VGA monitor shows 80x25 text on a 4:3 tube,
// so its dots are taller than wide: 720x540 on square pixels. The picture is shown as large as
// it fits, in whole multiples of its shown size while one fits (so each dot gets the same
// number of screen pixels), shrunk to fit otherwise, centred between black bars.
#include <algorithm>

#include "pc/vga_raster.h"

namespace pc::window {

enum class Aspect { kFourThree, kSquarePixels };

struct Rect {
    int x, y, w, h;
    friend bool operator==(const Rect&, const Rect&) = default;
};

constexpr int ShownWidth(Aspect) {
    return kScreenWidth;
}
constexpr int ShownHeight(Aspect a) {
    return a == Aspect::kFourThree ? kScreenWidth * 3 / 4 : kScreenHeight;
}

constexpr Rect PictureRect(int out_w, int out_h, Aspect aspect) {
    const int sw = ShownWidth(aspect), sh = ShownHeight(aspect);
    int w, h;
    if (out_w >= sw && out_h >= sh) {
        const int scale = std::min(out_w / sw, out_h / sh);
        w = sw * scale;
        h = sh * scale;
    } else if (out_w * sh <= out_h * sw) {
        w = std::max(out_w, 1);
        h = std::max(out_w * sh / sw, 1);
    } else {
        w = std::max(out_h * sw / sh, 1);
        h = std::max(out_h, 1);
    }
    return {(out_w - w) / 2, (out_h - h) / 2, w, h};
}

// The size of the window at start: the largest whole multiple of the shown size that fits the
// usable part of the display, at least the shown size itself.
constexpr Rect StartSize(int usable_w, int usable_h, Aspect aspect) {
    const int sw = ShownWidth(aspect), sh = ShownHeight(aspect);
    const int scale = std::max(1, std::min(usable_w / sw, usable_h / sh));
    return {0, 0, sw * scale, sh * scale};
}

}  // namespace pc::window
