#include "pc/window/picture_scaler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using pc::window::PictureScale;
using pc::window::Rect;
using pc::window::Tap;

TEST(PictureScaler, TapsAlongOneDirection) {
    struct Case {
        const char* what;
        int dots, pixels, at;
        Tap want;
    };
    static const Case cases[] = {
        {"dot for dot", 400, 400, 123, {123, 123, 0}},
        {"twice: the pixel's own dot", 400, 800, 247, {123, 123, 0}},
        {"three times", 720, 2160, 2159, {719, 719, 0}},
        // 400 rows to 1080 for 4:3: three times enlarged, then 1200 texels to 1080 pixels.
        // Pixel 2's centre falls 0.2778 of the way from texel 2 (dot 0) to texel 3 (dot 1).
        {"4:3, a blended edge", 400, 1080, 2, {0, 1, 71}},
        {"4:3, inside a dot", 400, 1080, 1, {0, 0, 0}},
        {"4:3, the first pixel", 400, 1080, 0, {0, 0, 0}},
        {"4:3, the last pixel, held at the edge", 400, 1080, 1079, {399, 399, 0}},
        // Shrunk to half: each pixel halfway between two dots.
        {"half", 720, 360, 10, {20, 21, 128}},
        {"half, the last pixel", 720, 360, 359, {718, 719, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Tap> taps = pc::window::AxisTaps(c.dots, c.pixels);
        ASSERT_EQ(static_cast<int>(taps.size()), c.pixels);
        EXPECT_EQ(taps[c.at], c.want);
    }
}

// Pixels in the window's layout: the top byte of each is zero.
std::vector<std::uint32_t> RandomPicture(std::uint32_t seed) {
    std::vector<std::uint32_t> p(pc::kPictureDots);
    std::mt19937 random(seed);
    for (auto& dot : p) dot = random() & 0xFFFFFF;
    return p;
}

constexpr Rect kWholePicture{0, 0, pc::kScreenWidth, pc::kScreenHeight};

// The window's pixels with the whole picture drawn at `place`, between black bars.
std::vector<std::uint32_t> DrawnWhole(const PictureScale& scale, int w, int h,
                                      const std::vector<std::uint32_t>& picture) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h, 0);
    pc::window::ScaledRows rows(scale);
    rows.Take(picture, kWholePicture);
    rows.Draw(picture, scale.place, out.data(), w);
    return out;
}

TEST(PictureScaler, WholeMultiplesDrawEachDotAsABlockOfOneColour) {
    const std::vector<std::uint32_t> picture = RandomPicture(1);
    const int w = 1440, h = 800;
    const PictureScale scale = pc::window::ScaleFor({0, 0, w, h});
    const std::vector<std::uint32_t> out = DrawnWhole(scale, w, h, picture);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(out[y * w + x], picture[(y / 2) * pc::kScreenWidth + x / 2]) << x << "," << y;
}

// Each byte of two pixels mixed on its own, `weight` 256ths of the second.
std::uint32_t MixedByBytes(std::uint32_t a, std::uint32_t b, int weight) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t x = a >> shift & 0xFF, y = b >> shift & 0xFF;
        const auto w = static_cast<std::uint32_t>(weight);
        out |= ((x * (256 - w) + y * w + 128) >> 8) << shift;
    }
    return out;
}

// Every pixel of the picture's place is its taps across, then its taps down, at whole multiples
// (where rows are repeated from the picture) and between them (where rows are kept enlarged).
TEST(PictureScaler, EachPixelIsItsTapsAcrossThenDown) {
    static const Rect places[] = {{0, 0, 720, 400},
                                  {0, 0, 1440, 1080},
                                  {0, 0, 720, 540},
                                  {40, 0, 933, 700},
                                  {0, 11, 500, 277}};
    const std::vector<std::uint32_t> picture = RandomPicture(4);
    for (const Rect& place : places) {
        SCOPED_TRACE(testing::Message() << place.w << "x" << place.h);
        const int w = place.x + place.w, h = place.y + place.h;
        const PictureScale scale = pc::window::ScaleFor(place);
        const std::vector<std::uint32_t> out = DrawnWhole(scale, w, h, picture);
        const auto across = [&](int dot_row, int x) {
            const Tap& t = scale.across[x];
            const std::uint32_t* row = &picture[dot_row * pc::kScreenWidth];
            return MixedByBytes(row[t.first], row[t.second], t.weight);
        };
        for (int y = 0; y < place.h; ++y) {
            const Tap& t = scale.down[y];
            for (int x = 0; x < place.w; ++x)
                ASSERT_EQ(out[(place.y + y) * w + place.x + x],
                          MixedByBytes(across(t.first, x), across(t.second, x), t.weight))
                    << x << "," << y;
        }
    }
}

TEST(PictureScaler, BlendedPixelMixesEachColourOnItsOwn) {
    std::vector<std::uint32_t> picture(pc::kPictureDots, 0);
    // Dot row 1 white, row 0 black: at 4:3 pixel row 2 is 71/256 of the way to white.
    for (int x = 0; x < pc::kScreenWidth; ++x) picture[pc::kScreenWidth + x] = 0xFFFFFF;
    const PictureScale scale = pc::window::ScaleFor({0, 0, 1440, 1080});
    std::vector<std::uint32_t> out = DrawnWhole(scale, 1440, 1080, picture);
    const std::uint32_t grey = (255 * 71 + 128) >> 8;  // 71
    EXPECT_EQ(out[2 * 1440 + 7], grey << 16 | grey << 8 | grey);
    EXPECT_EQ(out[1 * 1440 + 7], 0u);
    EXPECT_EQ(out[4 * 1440 + 7], 0xFFFFFFu);
}

// A block of the picture changed, taken anew and only the pixels said to show it drawn again
// from the rows kept gives the window that the whole new picture drawn would: at every size,
// seams included where pixels mix two dots, and blocks that touch, whose pixels at the seam
// read both.
TEST(PictureScaler, RedrawingThePixelsOfChangedBlocksGivesTheWholeNewPicture) {
    struct Case {
        int w, h;
        Rect place;
    };
    static const Case cases[] = {
        {720, 400, {0, 0, 720, 400}},        // dot for dot
        {1600, 1200, {80, 200, 1440, 800}},  // twice, square pixels, centred
        {1440, 1080, {0, 0, 1440, 1080}},    // 4:3 at twice the width
        {720, 540, {0, 0, 720, 540}},        // 4:3 at the first size
        {1000, 700, {40, 0, 933, 700}},      // neither
        {500, 300, {0, 11, 500, 277}},       // shrunk
    };
    static const std::vector<Rect> changes[] = {
        {{279, 320, 189, 16}},                 // the prompt's cells
        {{0, 0, 9, 16}},                       // the corner cell
        {{711, 384, 9, 16}},                   // the other corner
        {kWholePicture},                       // everything
        {{351, 207, 18, 32}},                  // two cells by two
        {{90, 16, 9, 16}, {90, 32, 27, 16}},   // one above the other
        {{90, 16, 9, 16}, {99, 16, 9, 16}},    // side by side
        {{0, 48, 720, 16}, {0, 64, 360, 32}},  // rows of a fade
    };
    const std::vector<std::uint32_t> before = RandomPicture(2);
    for (const Case& c : cases) {
        const PictureScale scale = pc::window::ScaleFor(c.place);
        for (const std::vector<Rect>& blocks : changes) {
            SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " block " << blocks[0].x << ","
                                            << blocks[0].y << " of " << blocks.size());
            std::vector<std::uint32_t> after = before;
            std::mt19937 random(3);
            for (const Rect& block : blocks)
                for (int y = block.y; y < block.y + block.h; ++y)
                    for (int x = block.x; x < block.x + block.w; ++x)
                        after[y * pc::kScreenWidth + x] = random() & 0xFFFFFF;
            std::vector<std::uint32_t> window(static_cast<std::size_t>(c.w) * c.h, 0);
            pc::window::ScaledRows rows(scale);
            rows.Take(before, kWholePicture);
            rows.Draw(before, scale.place, window.data(), c.w);
            for (const Rect& block : blocks) rows.Take(after, block);
            for (const Rect& block : blocks) {
                const Rect pixels = pc::window::PixelsShowing(scale, block);
                EXPECT_GE(pixels.x, c.place.x);
                EXPECT_GE(pixels.y, c.place.y);
                EXPECT_LE(pixels.x + pixels.w, c.place.x + c.place.w);
                EXPECT_LE(pixels.y + pixels.h, c.place.y + c.place.h);
                rows.Draw(after, pixels, window.data(), c.w);
            }
            EXPECT_TRUE(window == DrawnWhole(scale, c.w, c.h, after));
        }
    }
}

}  // namespace
