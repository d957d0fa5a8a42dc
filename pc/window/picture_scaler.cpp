#include "pc/window/picture_scaler.h"

#include <algorithm>
#include <cstddef>

namespace pc::window {

namespace {

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

// The tap's two dots mixed, in each byte of the pixel on its own; weight 0 gives `a` itself.
inline std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
    const std::uint32_t keep = kWeightOne - weight;
    const std::uint32_t even =
        ((a & 0x00FF00FF) * keep + (b & 0x00FF00FF) * weight + 0x00800080) >> 8;
    const std::uint32_t odd =
        (((a >> 8) & 0x00FF00FF) * keep + ((b >> 8) & 0x00FF00FF) * weight + 0x00800080) >> 8;
    return (even & 0x00FF00FF) | ((odd & 0x00FF00FF) << 8);
}

// Two rows of pixels mixed byte by byte, in 16 bits, which the compiler does many at a time.
void MixRows(const std::uint32_t* a, const std::uint32_t* b, unsigned weight, std::uint32_t* out,
             int n) {
    const auto* x = reinterpret_cast<const std::uint8_t*>(a);
    const auto* y = reinterpret_cast<const std::uint8_t*>(b);
    auto* z = reinterpret_cast<std::uint8_t*>(out);
    const auto keep = static_cast<std::uint16_t>(kWeightOne - weight);
    const auto take = static_cast<std::uint16_t>(weight);
    for (int i = 0; i < 4 * n; ++i)
        z[i] = static_cast<std::uint8_t>(
            static_cast<std::uint16_t>(x[i] * keep + y[i] * take + 0x80) >> 8);
}

// The pixels [from, to) whose taps read any dot of [first_dot, end_dot).
void PixelRange(const std::vector<Tap>& taps, int first_dot, int end_dot, int& from, int& to) {
    // The dots the pixels read only grow along the axis: both ends are found by halving.
    const auto last_read = [](const Tap& t) { return t.weight ? t.second : t.first; };
    const auto begin = std::partition_point(taps.begin(), taps.end(),
                                            [&](const Tap& t) { return last_read(t) < first_dot; });
    const auto end =
        std::partition_point(begin, taps.end(), [&](const Tap& t) { return t.first < end_dot; });
    from = static_cast<int>(begin - taps.begin());
    to = static_cast<int>(end - taps.begin());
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
    PictureScale scale{place, AxisTaps(kScreenWidth, place.w), AxisTaps(kScreenHeight, place.h)};
    scale.across_unmixed = std::all_of(scale.across.begin(), scale.across.end(),
                                       [](const Tap& t) { return t.weight == 0; });
    return scale;
}

Rect PixelsShowing(const PictureScale& scale, Rect dots) {
    int x0, x1, y0, y1;
    PixelRange(scale.across, dots.x, dots.x + dots.w, x0, x1);
    PixelRange(scale.down, dots.y, dots.y + dots.h, y0, y1);
    return {scale.place.x + x0, scale.place.y + y0, x1 - x0, y1 - y0};
}

ScaledRows::ScaledRows(const PictureScale& scale)
    : scale_(scale), rows_(static_cast<std::size_t>(kScreenHeight) * scale.place.w) {}

void ScaledRows::Take(std::span<const std::uint32_t> picture, Rect dots) {
    int from, to;
    PixelRange(scale_.across, dots.x, dots.x + dots.w, from, to);
    if (from >= to) return;
    const Tap* taps = &scale_.across[from];
    const int w = to - from;
    for (int y = dots.y; y < dots.y + dots.h; ++y) {
        const std::uint32_t* row = &picture[static_cast<std::size_t>(y) * kScreenWidth];
        std::uint32_t* line = &rows_[static_cast<std::size_t>(y) * scale_.place.w + from];
        if (scale_.across_unmixed) {
            // At twice the width, as a 4:3 window on most screens, each dot is two pixels in a
            // loop the compiler does many at a time.
            if (taps[0].first * 2 == from && w == 2 * dots.w &&
                scale_.place.w == 2 * kScreenWidth) {
                const std::uint32_t* dot = row + dots.x;
                for (int i = 0; i < dots.w; ++i) line[2 * i] = line[2 * i + 1] = dot[i];
            } else {
                for (int x = 0; x < w; ++x) line[x] = row[taps[x].first];
            }
        } else {
            for (int x = 0; x < w; ++x)
                line[x] = Mix(row[taps[x].first], row[taps[x].second],
                              static_cast<std::uint32_t>(taps[x].weight));
        }
    }
}

void ScaledRows::Draw(Rect pixels, std::uint32_t* out, int pitch) const {
    if (pixels.w <= 0 || pixels.h <= 0) return;
    const int x = pixels.x - scale_.place.x;
    const Tap* down = &scale_.down[pixels.y - scale_.place.y];
    const auto row = [&](int dot_row) {
        return &rows_[static_cast<std::size_t>(dot_row) * scale_.place.w + x];
    };
    for (int y = 0; y < pixels.h; ++y) {
        const Tap& t = down[y];
        std::uint32_t* line = out + static_cast<std::size_t>(pixels.y + y) * pitch + pixels.x;
        const std::uint32_t *upper = row(t.first), *lower = row(t.second);
        // Two equal rows mix to themselves: most rows of a cell's blanks and blocks are.
        if (t.weight == 0 || std::equal(upper, upper + pixels.w, lower))
            std::copy(upper, upper + pixels.w, line);
        else
            MixRows(upper, lower, static_cast<unsigned>(t.weight), line, pixels.w);
    }
}

}  // namespace pc::window
