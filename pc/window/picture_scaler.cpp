#include "pc/window/picture_scaler.h"

#include <algorithm>
#include <cstddef>

namespace pc::window {

namespace {

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

// The tap's two dots mixed, in each byte of the pixel on its own.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, int weight) {
    if (weight == 0) return a;
    const std::uint32_t keep = kWeightOne - weight;
    const std::uint32_t even =
        ((a & 0x00FF00FF) * keep + (b & 0x00FF00FF) * weight + 0x00800080) >> 8;
    const std::uint32_t odd =
        (((a >> 8) & 0x00FF00FF) * keep + ((b >> 8) & 0x00FF00FF) * weight + 0x00800080) >> 8;
    return (even & 0x00FF00FF) | ((odd & 0x00FF00FF) << 8);
}

// The taps of pixels [from, to) that read any dot of [first_dot, end_dot).
void PixelRange(const std::vector<Tap>& taps, int first_dot, int end_dot, int& from, int& to) {
    const int n = static_cast<int>(taps.size());
    from = 0;
    while (from < n && (taps[from].weight ? taps[from].second : taps[from].first) < first_dot)
        ++from;
    to = from;
    while (to < n && taps[to].first < end_dot) ++to;
}

}  // namespace

std::vector<Tap> AxisTaps(int dots, int pixels) {
    // Enlarged by k, then filtered: pixel i's centre falls on enlarged texel
    // u = (i + 1/2) * enlarged / pixels - 1/2, between texels floor(u) and floor(u) + 1.
    const int k = (pixels + dots - 1) / dots;
    const std::int64_t enlarged = static_cast<std::int64_t>(dots) * k;
    const std::int64_t den = 2 * static_cast<std::int64_t>(pixels);
    std::vector<Tap> taps(pixels);
    for (int i = 0; i < pixels; ++i) {
        const std::int64_t num = (2 * static_cast<std::int64_t>(i) + 1) * enlarged - pixels;
        const std::int64_t texel = FloorDiv(num, den);
        const std::int64_t rest = num - texel * den;
        int weight = static_cast<int>((rest * kWeightOne + den / 2) / den);
        const auto dot = [&](std::int64_t t) {
            return static_cast<int>(std::clamp<std::int64_t>(t, 0, enlarged - 1) / k);
        };
        int first = dot(texel), second = dot(texel + 1);
        if (weight == kWeightOne) {
            first = second;
            weight = 0;
        }
        if (weight == 0 || first == second)
            taps[i] = {first, first, 0};
        else
            taps[i] = {first, second, weight};
    }
    return taps;
}

PictureScale ScaleFor(Rect place) {
    return {place, AxisTaps(kScreenWidth, place.w), AxisTaps(kScreenHeight, place.h)};
}

Rect PixelsShowing(const PictureScale& scale, Rect dots) {
    int x0, x1, y0, y1;
    PixelRange(scale.across, dots.x, dots.x + dots.w, x0, x1);
    PixelRange(scale.down, dots.y, dots.y + dots.h, y0, y1);
    return {scale.place.x + x0, scale.place.y + y0, x1 - x0, y1 - y0};
}

void DrawScaled(const PictureScale& scale, std::span<const std::uint8_t> picture, Rect pixels,
                PixelShifts shifts, std::uint32_t* out, int pitch) {
    if (pixels.w <= 0 || pixels.h <= 0) return;
    const int left = pixels.x - scale.place.x, top = pixels.y - scale.place.y;
    const auto dot = [&](int row, int column) {
        const std::uint8_t* p =
            &picture[(static_cast<std::size_t>(row) * kScreenWidth + column) * 3];
        return std::uint32_t{p[0]} << shifts.red | std::uint32_t{p[1]} << shifts.green |
               std::uint32_t{p[2]} << shifts.blue;
    };
    // Rows of dots enlarged across, kept while the rows of pixels below still read them.
    std::vector<std::uint32_t> across[2] = {std::vector<std::uint32_t>(pixels.w),
                                            std::vector<std::uint32_t>(pixels.w)};
    int held[2] = {-1, -1};
    const auto row_across = [&](int row) -> const std::vector<std::uint32_t>& {
        for (int s = 0; s < 2; ++s)
            if (held[s] == row) return across[s];
        const int s = held[0] == -1 || (held[1] != -1 && held[0] < held[1]) ? 0 : 1;
        held[s] = row;
        for (int x = 0; x < pixels.w; ++x) {
            const Tap& t = scale.across[left + x];
            across[s][x] = Mix(dot(row, t.first), dot(row, t.second), t.weight);
        }
        return across[s];
    };
    for (int y = 0; y < pixels.h; ++y) {
        const Tap& t = scale.down[top + y];
        std::uint32_t* line = out + static_cast<std::size_t>(pixels.y + y) * pitch + pixels.x;
        const std::vector<std::uint32_t>& upper = row_across(t.first);
        if (t.weight == 0) {
            std::copy(upper.begin(), upper.end(), line);
            continue;
        }
        const std::vector<std::uint32_t>& lower = row_across(t.second);
        for (int x = 0; x < pixels.w; ++x) line[x] = Mix(upper[x], lower[x], t.weight);
    }
}

}  // namespace pc::window
