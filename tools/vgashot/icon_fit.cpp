/*
 * Turns a picture into a square icon with transparency. Icon first has Background flood the
 * picture from its edges, then averages the remaining dots of each block into one colour and one
 * opacity, and last samples those blocks for the icon's pixels. Cropped is a separate step that
 * cuts out a part beforehand.
 */
#include "icon_fit.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace vgashot {
namespace {

// Index of a dot in row order; colour arrays multiply it by 3.
std::size_t At(int width, int x, int y) {
    return static_cast<std::size_t>(y) * width + x;
}

// Black, or the dark grey (colour 8) that the pictures draw shadows in.
bool BackgroundColour(const std::uint8_t* rgb) {
    return rgb[0] == rgb[1] && rgb[1] == rgb[2] && (rgb[0] == 0 || rgb[0] == 0x55);
}

// The background dots that the picture's edge reaches through background dots, side to side.
std::vector<bool> Background(const RgbImage& image) {
    const int w = image.width, h = image.height;
    std::vector<bool> outside(static_cast<std::size_t>(w) * h, false);
    std::vector<std::pair<int, int>> todo;
    const auto reach = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h || outside[At(w, x, y)]) return;
        if (!BackgroundColour(&image.rgb[At(w, x, y) * 3])) return;
        // Marked before it is queued, so a dot enters the list at most once and the fill ends.
        outside[At(w, x, y)] = true;
        todo.emplace_back(x, y);
    };
    // Every edge dot is a starting point. Black that is enclosed by other colours is never reached
    // and stays opaque.
    for (int x = 0; x < w; ++x) reach(x, 0), reach(x, h - 1);
    for (int y = 0; y < h; ++y) reach(0, y), reach(w - 1, y);
    while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        reach(x - 1, y), reach(x + 1, y), reach(x, y - 1), reach(x, y + 1);
    }
    return outside;
}

}  // namespace

RgbImage Cropped(const RgbImage& image, const DotRect& area) {
    RgbImage out{area.w, area.h, {}, {}};
    out.rgb.resize(static_cast<std::size_t>(area.w) * area.h * 3);
    for (int y = 0; y < area.h; ++y)
        std::copy_n(&image.rgb[At(image.width, area.x, area.y + y) * 3], area.w * 3,
                    &out.rgb[At(area.w, 0, y) * 3]);
    return out;
}

RgbImage Icon(const RgbImage& image, int size, const DotRect& block) {
    const std::vector<bool> outside = Background(image);
    // Rounded up, so a partial block at the right or bottom still counts: 20 dots in blocks of 8
    // make 3, the last one 4 dots wide.
    const int across = (image.width + block.w - 1) / block.w;
    const int down = (image.height + block.h - 1) / block.h;
    // Each block's colour and opacity.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(across) * down * 3);
    std::vector<std::uint8_t> alpha(static_cast<std::size_t>(across) * down);
    for (int by = 0; by < down; ++by)
        for (int bx = 0; bx < across; ++bx) {
            // The count in all takes only dots inside the picture, so a partial block at the
            // border isn't made more transparent by its missing part.
            int sum[3] = {0, 0, 0}, covered = 0, all = 0;
            for (int y = by * block.h; y < std::min(image.height, (by + 1) * block.h); ++y)
                for (int x = bx * block.w; x < std::min(image.width, (bx + 1) * block.w); ++x) {
                    ++all;
                    if (outside[At(image.width, x, y)]) continue;
                    for (int c = 0; c < 3; ++c) sum[c] += image.rgb[At(image.width, x, y) * 3 + c];
                    ++covered;
                }
            const std::size_t b = At(across, bx, by);
            for (int c = 0; c < 3; ++c)
                rgb[b * 3 + c] =
                    static_cast<std::uint8_t>(covered ? (sum[c] + covered / 2) / covered : 0);
            // Adding half the divisor rounds to nearest: 1 covered dot of 4 gives (255 + 2) / 4 =
            // 64.
            alpha[b] = static_cast<std::uint8_t>((255 * covered + all / 2) / all);
        }

    // Each pixel takes the block under its centre.
    const std::size_t pixels = static_cast<std::size_t>(size) * size;
    RgbImage out{size, size, std::vector<std::uint8_t>(pixels * 3),
                 std::vector<std::uint8_t>(pixels)};
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            // The centre px + 1/2 is doubled to stay in integers. With 3 blocks across 8 pixels,
            // pixel 2 gives 15 / 16 = block 0 and pixel 3 gives 21 / 16 = block 1. Width and
            // height scale separately, so a picture that isn't square is stretched.
            const std::size_t b =
                At(across, (2 * px + 1) * across / (2 * size), (2 * py + 1) * down / (2 * size));
            const std::size_t i = At(size, px, py);
            std::copy_n(&rgb[b * 3], 3, &out.rgb[i * 3]);
            out.alpha[i] = alpha[b];
        }
    return out;
}

}  // namespace vgashot
