#include "pc/window/picture_scaler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using pc::window::PictureScale;
using pc::window::Rect;
using pc::window::Tap;

constexpr pc::window::PixelShifts kXrgb{16, 8, 0};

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

std::vector<std::uint8_t> RandomPicture(std::uint32_t seed) {
    std::vector<std::uint8_t> p(pc::kPictureBytes);
    std::mt19937 random(seed);
    for (auto& b : p) b = static_cast<std::uint8_t>(random());
    return p;
}

// The window's pixels with the whole picture drawn at `place`, between black bars.
std::vector<std::uint32_t> DrawnWhole(const PictureScale& scale, int w, int h,
                                      const std::vector<std::uint8_t>& picture) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h, 0);
    pc::window::DrawScaled(scale, picture, scale.place, kXrgb, out.data(), w);
    return out;
}

TEST(PictureScaler, WholeMultiplesDrawEachDotAsABlockOfOneColour) {
    const std::vector<std::uint8_t> picture = RandomPicture(1);
    const int w = 1440, h = 800;
    const PictureScale scale = pc::window::ScaleFor({0, 0, w, h});
    const std::vector<std::uint32_t> out = DrawnWhole(scale, w, h, picture);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* dot = &picture[((y / 2) * pc::kScreenWidth + x / 2) * 3];
            const std::uint32_t want = dot[0] << 16 | dot[1] << 8 | dot[2];
            ASSERT_EQ(out[y * w + x], want) << x << "," << y;
        }
}

TEST(PictureScaler, BlendedPixelMixesEachColourOnItsOwn) {
    std::vector<std::uint8_t> picture(pc::kPictureBytes, 0);
    // Dot row 1 white, row 0 black: at 4:3 pixel row 2 is 71/256 of the way to white.
    for (int x = 0; x < pc::kScreenWidth; ++x)
        for (int c = 0; c < 3; ++c) picture[(pc::kScreenWidth + x) * 3 + c] = 255;
    const PictureScale scale = pc::window::ScaleFor({0, 0, 1440, 1080});
    std::vector<std::uint32_t> out = DrawnWhole(scale, 1440, 1080, picture);
    const std::uint32_t grey = (255 * 71 + 128) >> 8;  // 71
    EXPECT_EQ(out[2 * 1440 + 7], grey << 16 | grey << 8 | grey);
    EXPECT_EQ(out[1 * 1440 + 7], 0u);
    EXPECT_EQ(out[4 * 1440 + 7], 0xFFFFFFu);
}

// A block of the picture changed and only the pixels said to show it drawn again gives the
// window that the whole new picture drawn would: at every size, seams included where pixels
// mix two dots.
TEST(PictureScaler, RedrawingThePixelsOfAChangedBlockGivesTheWholeNewPicture) {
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
    static const Rect blocks[] = {
        {279, 320, 189, 16},  // the prompt's cells
        {0, 0, 9, 16},        // the corner cell
        {711, 384, 9, 16},    // the other corner
        {0, 0, 720, 400},     // everything
        {351, 207, 18, 32},   // two cells by two
    };
    const std::vector<std::uint8_t> before = RandomPicture(2);
    for (const Case& c : cases) {
        const PictureScale scale = pc::window::ScaleFor(c.place);
        for (const Rect& block : blocks) {
            SCOPED_TRACE(testing::Message()
                         << c.w << "x" << c.h << " block " << block.x << "," << block.y);
            std::vector<std::uint8_t> after = before;
            std::mt19937 random(3);
            for (int y = block.y; y < block.y + block.h; ++y)
                for (int x = block.x; x < block.x + block.w; ++x)
                    for (int i = 0; i < 3; ++i)
                        after[(y * pc::kScreenWidth + x) * 3 + i] =
                            static_cast<std::uint8_t>(random());
            std::vector<std::uint32_t> window = DrawnWhole(scale, c.w, c.h, before);
            const Rect pixels = pc::window::PixelsShowing(scale, block);
            EXPECT_GE(pixels.x, c.place.x);
            EXPECT_GE(pixels.y, c.place.y);
            EXPECT_LE(pixels.x + pixels.w, c.place.x + c.place.w);
            EXPECT_LE(pixels.y + pixels.h, c.place.y + c.place.h);
            pc::window::DrawScaled(scale, after, pixels, kXrgb, window.data(), c.w);
            EXPECT_TRUE(window == DrawnWhole(scale, c.w, c.h, after));
        }
    }
}

}  // namespace
