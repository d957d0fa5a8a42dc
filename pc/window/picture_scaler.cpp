#include "pc/window/picture_scaler.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

// The pixels of each dot across at a whole multiple, 0 where the taps are anything else.
int RepeatOf(const PictureScale& scale) {
    if (!scale.across_unmixed || scale.place.w % kScreenWidth != 0) return 0;
    const int k = scale.place.w / kScreenWidth;
    for (int x = 0; x < scale.place.w; ++x)
        if (scale.across[x].first != x / k) return 0;
    return k;
}

// The window's pixels are written once a frame and read next by the display, never by this
// program: they are written past the caches where the processor can, so that a frame does not
// first read every line it is about to overwrite.
#if defined(__SSE2__)
// `n` pixels of `dots`, each `k` times (1 or 2), to `out`.
void StreamRepeated(const std::uint32_t* dots, int k, int n, std::uint32_t* out) {
    int x = 0;
    const auto put = [&](int upto) {
        for (; x < upto; ++x) out[x] = dots[x / k];
    };
    put(std::min(n, static_cast<int>((16 - reinterpret_cast<std::uintptr_t>(out) % 16) % 16 / 4)));
    if (x % k == 0) {  // at the start of a dot, and the stores 16-byte aligned
        for (; x + 8 <= n; x += 8) {
            auto* to = reinterpret_cast<__m128i*>(out + x);
            if (k == 1) {
                _mm_stream_si128(to, _mm_loadu_si128(reinterpret_cast<const __m128i*>(dots + x)));
                _mm_stream_si128(to + 1,
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(dots + x + 4)));
            } else {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dots + x / 2));
                _mm_stream_si128(to, _mm_unpacklo_epi32(v, v));
                _mm_stream_si128(to + 1, _mm_unpackhi_epi32(v, v));
            }
        }
    }
    put(n);
}
void StreamsDone() {
    _mm_sfence();  // the display reads them once told to, after these stores
}
#else
void StreamRepeated(const std::uint32_t* dots, int k, int n, std::uint32_t* out) {
    for (int x = 0; x < n; ++x) out[x] = dots[x / k];
}
void StreamsDone() {}
#endif

// `n` pixels from the dots at `dots` each repeated `k` times, the first `skip` pixels of the
// first dot left out.
void Repeat(const std::uint32_t* dots, int k, int skip, int n, std::uint32_t* out) {
    if (k <= 2 && skip == 0) {
        StreamRepeated(dots, k, n, out);
        return;
    }
    for (int x = 0; x < n; ++x) out[x] = dots[(x + skip) / k];
}

}  // namespace

ScaledRows::ScaledRows(const PictureScale& scale) : scale_(scale), repeat_(RepeatOf(scale)) {
    if (repeat_)
        mixed_.resize(kScreenWidth);
    else
        rows_.resize(static_cast<std::size_t>(kScreenHeight) * scale.place.w);
}

void ScaledRows::Take(std::span<const std::uint32_t> picture, Rect dots) {
    if (repeat_) return;  // read from the picture as it is drawn
    int from, to;
    PixelRange(scale_.across, dots.x, dots.x + dots.w, from, to);
    if (from >= to) return;
    const Tap* taps = &scale_.across[from];
    const int w = to - from;
    for (int y = dots.y; y < dots.y + dots.h; ++y) {
        const std::uint32_t* row = &picture[static_cast<std::size_t>(y) * kScreenWidth];
        std::uint32_t* line = &rows_[static_cast<std::size_t>(y) * scale_.place.w + from];
        for (int x = 0; x < w; ++x)
            line[x] = Mix(row[taps[x].first], row[taps[x].second],
                          static_cast<std::uint32_t>(taps[x].weight));
    }
}

void ScaledRows::Draw(std::span<const std::uint32_t> picture, Rect pixels, std::uint32_t* out,
                      int pitch) {
    if (pixels.w <= 0 || pixels.h <= 0) return;
    if (repeat_)
        DrawRepeated(picture, pixels, out, pitch);
    else
        DrawKept(pixels, out, pitch);
}

void ScaledRows::DrawRepeated(std::span<const std::uint32_t> picture, Rect pixels,
                              std::uint32_t* out, int pitch) {
    const int x = pixels.x - scale_.place.x;
    const int first_dot = x / repeat_, skip = x % repeat_;
    const int dots = (x + pixels.w - 1) / repeat_ - first_dot + 1;
    const Tap* down = &scale_.down[pixels.y - scale_.place.y];
    const auto row = [&](int dot_row) {
        return &picture[static_cast<std::size_t>(dot_row) * kScreenWidth + first_dot];
    };
    for (int y = 0; y < pixels.h; ++y) {
        const Tap& t = down[y];
        std::uint32_t* line = out + static_cast<std::size_t>(pixels.y + y) * pitch + pixels.x;
        const std::uint32_t *upper = row(t.first), *lower = row(t.second);
        // Two equal rows mix to themselves: most rows of a cell's blanks and blocks are.
        if (t.weight == 0 || std::equal(upper, upper + dots, lower)) {
            Repeat(upper, repeat_, skip, pixels.w, line);
        } else {
            MixRows(upper, lower, static_cast<unsigned>(t.weight), mixed_.data(), dots);
            Repeat(mixed_.data(), repeat_, skip, pixels.w, line);
        }
    }
    StreamsDone();
}

void ScaledRows::DrawKept(Rect pixels, std::uint32_t* out, int pitch) const {
    const int x = pixels.x - scale_.place.x;
    const Tap* down = &scale_.down[pixels.y - scale_.place.y];
    const auto row = [&](int dot_row) {
        return &rows_[static_cast<std::size_t>(dot_row) * scale_.place.w + x];
    };
    for (int y = 0; y < pixels.h; ++y) {
        const Tap& t = down[y];
        std::uint32_t* line = out + static_cast<std::size_t>(pixels.y + y) * pitch + pixels.x;
        const std::uint32_t *upper = row(t.first), *lower = row(t.second);
        if (t.weight == 0 || std::equal(upper, upper + pixels.w, lower))
            std::copy(upper, upper + pixels.w, line);
        else
            MixRows(upper, lower, static_cast<unsigned>(t.weight), line, pixels.w);
    }
}

}  // namespace pc::window
