#include <gtest/gtest.h>

#include "harness.h"
#include "pc/clock.h"
#include "screen/console.h"
#include "screen/palette.h"

using namespace screen;
using testing_support::Harness;

namespace {

// Where a fade of 64 steps ends when it starts at `start`: each step waits for the next retrace,
// then `delay` milliseconds.
pc::Time FadeEnd(pc::Time start, int delay) {
    pc::Time t = start;
    for (int step = 0; step < 64; ++step) t = pc::NextRetraceAfter(t) + pc::Millis(delay);
    return t;
}

TEST(Palette, DacEntriesGoThroughThePorts) {
    Harness h;
    SetDacEntry(9, 1, 2, 63);
    EXPECT_EQ(h.machine.dac[9], (pc::Rgb6{1, 2, 63}));
    h.machine.dac[200] = {40, 41, 42};
    std::uint8_t r = 0, g = 0, b = 0;
    GetDacEntry(200, r, g, b);
    EXPECT_EQ((pc::Rgb6{r, g, b}), (pc::Rgb6{40, 41, 42}));
}

TEST(Palette, LevelScalesEachComponentRoundingDown) {
    struct Case {
        std::uint8_t saved, level, shown;
    };
    const Case cases[] = {
        {42, 32, 21}, {62, 1, 0}, {63, 1, 1},   {63, 63, 63}, {17, 63, 17}, {63, 0, 0},
        {0, 63, 0},   {1, 62, 0}, {62, 62, 61}, {21, 3, 1},   {42, 31, 20}, {63, 32, 32},
    };
    for (const Case& c : cases) {
        Harness h;
        SavedPalette[5] = {c.saved, 0, 0};
        SavedPalette[40] = {0, c.saved, 0};
        SavedPalette[63] = {0, 0, c.saved};
        SetPaletteLevel(c.level);
        const std::string what = std::to_string(c.saved) + " at " + std::to_string(c.level);
        EXPECT_EQ(h.machine.dac[5], (pc::Rgb6{c.shown, 0, 0})) << what;
        EXPECT_EQ(h.machine.dac[40], (pc::Rgb6{0, c.shown, 0})) << what;
        EXPECT_EQ(h.machine.dac[63], (pc::Rgb6{0, 0, c.shown})) << what;
    }
}

TEST(Palette, FullLevelWritesTheSavedColoursAndZeroWritesBlack) {
    Harness h;
    for (int i = 0; i < 64; ++i)
        SavedPalette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(63 - i),
                           static_cast<std::uint8_t>(i / 2)};
    SetPaletteLevel(63);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(h.machine.dac[i], SavedPalette[i]) << i;
    SetPaletteLevel(0);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(h.machine.dac[i], pc::Rgb6{}) << i;
}

TEST(Palette, FadesLeaveEntriesAbove63Alone) {
    Harness h;
    for (int i = 64; i < 256; ++i) h.machine.dac[i] = {7, 8, 9};
    FadeOut(0);
    FadeIn(0);
    SetPaletteLevel(20);
    for (int i = 64; i < 256; ++i) ASSERT_EQ(h.machine.dac[i], (pc::Rgb6{7, 8, 9})) << i;
}

TEST(Palette, FadeOutCapturesThenStepsDownOneRetraceEach) {
    Harness h;
    const auto defaults = pc::DefaultColourTable();
    const pc::Time start = h.host.Now();
    FadeOut(0);
    EXPECT_EQ(h.host.Now(), FadeEnd(start, 0));
    for (int i = 0; i < 64; ++i) EXPECT_EQ(SavedPalette[i], defaults[i]) << i;
    for (int i = 0; i < 64; ++i) EXPECT_EQ(h.machine.dac[i], pc::Rgb6{}) << i;

    // With no delay every step shows for exactly one frame: white (entry 63) falls 62, 61 ... 0
    // (the first step rewrites the captured colours, so no new frame shows level 63).
    h.host.RecordFinalFrame();
    std::vector<int> whites;
    for (const pc::headless::Frame& f : h.host.frames())
        if (f.at > start) whites.push_back(f.dac[63].red);
    ASSERT_EQ(whites.size(), 63u);
    for (int k = 0; k < 63; ++k) EXPECT_EQ(whites[k], 62 - k) << k;
}

TEST(Palette, FadeLastsItsFramesPlusItsDelays) {
    for (int delay : {0, 1, 5, 10, 50}) {
        Harness h;
        h.host.WaitUntil(pc::Millis(3));  // not on a retrace
        pc::Time start = h.host.Now();
        FadeOut(static_cast<std::uint16_t>(delay));
        EXPECT_EQ(h.host.Now(), FadeEnd(start, delay)) << delay;
        start = h.host.Now();
        FadeIn(static_cast<std::uint16_t>(delay));
        EXPECT_EQ(h.host.Now(), FadeEnd(start, delay)) << delay;
        // Started on a retrace, each step ends at the first retrace after its delay: a whole
        // number of frames, at least one and at least the delay, short of a frame plus it.
        const std::int64_t frames = pc::RetraceIndexAt(h.host.Now()) - pc::RetraceIndexAt(start);
        const std::int64_t per_step = pc::Millis(delay) / pc::RetraceStart(1) + 1;
        EXPECT_EQ(frames, 64 * per_step) << delay;
        // Back to the captured colours exactly.
        EXPECT_EQ(h.machine.dac, pc::DefaultColourTable()) << delay;
    }
}

TEST(Palette, FadeInRisesFromBlackToTheSavedColours) {
    Harness h;
    FadeOut(0);
    const pc::Time start = h.host.Now();
    FadeIn(10);
    h.host.RecordFinalFrame();
    int last = -1;
    int frames = 0;
    for (const pc::headless::Frame& f : h.host.frames()) {
        if (f.at <= start) continue;
        EXPECT_GT(f.dac[63].red, last);  // white only ever brightens
        // Every entry at the same level: light grey (2Ah) at the level white shows.
        EXPECT_EQ(f.dac[7].red, 0x2A * f.dac[63].red / 63);
        last = f.dac[63].red;
        ++frames;
    }
    EXPECT_EQ(last, 63);
    // 10 ms is shorter than a frame, so each step shows for one frame; the first (black) is
    // the frame before the fade.
    EXPECT_EQ(frames, 63);
}

TEST(Palette, FadeOutOfBlackCapturesBlackAndModeSetKeepsTheCapture) {
    Harness h;
    FadeOut(0);  // captures the defaults, ends black
    FadeOut(0);  // captures black
    FadeIn(0);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(h.machine.dac[i], pc::Rgb6{}) << i;
    ConsoleTextMode();
    EXPECT_EQ(h.machine.dac, pc::DefaultColourTable());
    for (int i = 0; i < 64; ++i) EXPECT_EQ(SavedPalette[i], pc::Rgb6{}) << i;
    SetPaletteLevel(63);
    EXPECT_EQ(h.machine.dac[15], pc::Rgb6{});
}

}  // namespace
