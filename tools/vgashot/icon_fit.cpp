#include "icon_fit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace vgashot {
namespace {

std::size_t At(int width, int x, int y) {
    return (static_cast<std::size_t>(y) * width + x) * 3;
}

}  // namespace

RgbImage Cropped(const RgbImage& image, const DotRect& area) {
    RgbImage out{area.w, area.h, {}};
    out.rgb.resize(static_cast<std::size_t>(area.w) * area.h * 3);
    for (int y = 0; y < area.h; ++y)
        std::copy_n(&image.rgb[At(image.width, area.x, area.y + y)], area.w * 3,
                    &out.rgb[At(area.w, 0, y)]);
    return out;
}

RgbImage FittedSquare(const RgbImage& image, int size) {
    const int side = std::max(image.width, image.height);
    const int left = (side - image.width) / 2, top = (side - image.height) / 2;
    RgbImage square{side, side,
                    std::vector<std::uint8_t>(static_cast<std::size_t>(side) * side * 3)};
    for (int y = 0; y < image.height; ++y)
        std::copy_n(&image.rgb[At(image.width, 0, y)], image.width * 3,
                    &square.rgb[At(side, left, top + y)]);

    // The share of source dot d (of `side`) that lies in target pixel p (of `size`), in dots.
    const double scale = static_cast<double>(side) / size;
    const auto overlap = [&](int p, int d) {
        const double from = std::max(p * scale, static_cast<double>(d));
        const double to = std::min((p + 1) * scale, static_cast<double>(d + 1));
        return std::max(0.0, to - from);
    };
    RgbImage out{size, size, std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size * 3)};
    for (int py = 0; py < size; ++py) {
        const int y0 = static_cast<int>(std::floor(py * scale));
        const int y1 = std::min(side, static_cast<int>(std::ceil((py + 1) * scale)));
        for (int px = 0; px < size; ++px) {
            const int x0 = static_cast<int>(std::floor(px * scale));
            const int x1 = std::min(side, static_cast<int>(std::ceil((px + 1) * scale)));
            double sum[3] = {0, 0, 0}, weight = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const double w = overlap(py, y) * overlap(px, x);
                    for (int c = 0; c < 3; ++c) sum[c] += w * square.rgb[At(side, x, y) + c];
                    weight += w;
                }
            for (int c = 0; c < 3; ++c)
                out.rgb[At(size, px, py) + c] =
                    static_cast<std::uint8_t>(std::lround(weight > 0 ? sum[c] / weight : 0));
        }
    }
    return out;
}

}  // namespace vgashot
