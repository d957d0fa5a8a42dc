/*
 * Renders songs to interleaved stereo 16-bit samples and checks what comes out: length, loudness,
 * the fade, the register writes and delivery through a sink. The loudness checks cut a stretch of
 * time out of a rendering and reduce it to a peak and an RMS value, so they compare bounds rather
 * than exact samples. The register and sink tests collect what the renderer hands to a callback or
 * sink during the call, then compare it exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "assets/assets.h"
#include "hsc_fixture.h"
#include "music/hsc_player.h"
#include "music/song_render.h"

namespace {

struct Levels {
    // An int, since the magnitude of -32768 does not fit in 16 bits.
    int peak = 0;
    double rms = 0;
};

// Takes left and right samples together as one run. An empty run gives zeros instead of a division
// by zero.
Levels LevelsOf(std::span<const std::int16_t> samples) {
    Levels l;
    double sum = 0;
    for (std::int16_t s : samples) {
        l.peak = std::max(l.peak, std::abs(static_cast<int>(s)));
        sum += static_cast<double>(s) * s;
    }
    l.rms = samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
    return l;
}

// A stretch of the rendering, in seconds.
std::span<const std::int16_t> Seconds(const music::Rendering& r, double from, double to) {
    // Rounds down to a whole frame before doubling, so a cut never splits a stereo pair: 0.5 s at
    // 44,100 Hz is index 44,100. Times past the end are clamped to it. `from` must not exceed
    // `to`, or the unsigned difference wraps.
    const auto frame = [&](double s) {
        return std::min(r.samples.size(), 2 * static_cast<std::size_t>(s * r.sample_rate));
    };
    return std::span(r.samples).subspan(frame(from), frame(to) - frame(from));
}

constexpr int kClipped = 32767;

TEST(SongsRender, EachSongPlaysAPassOfTheLengthItWasWrittenWithLoudButUnclipped) {
    struct Case {
        std::string name;
        assets::Bytes song;
        std::int64_t pass;
    };
    const Case cases[] = {
        {"intro", assets::IntroSong(), 2432},
        {"form", assets::FormSong(), 3538},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(music::PassTicks(c.song), c.pass) << c.name;
        const music::Rendering r = music::RenderSong(c.song, {});
        EXPECT_EQ(r.ticks, c.pass) << c.name;
        // One tick more than the pass is rendered, each lasting 65,536/1,193,182 s, about 54.9 ms.
        // For the intro, 2,433 ticks make 5,893,237 frames, some 133.6 s. The product needs the 64
        // bits of `pass`.
        EXPECT_EQ(r.samples.size(),
                  2 * static_cast<std::size_t>((c.pass + 1) * 44'100 * 65'536 / 1'193'182))
            << c.name;
        const Levels whole = LevelsOf(r.samples);
        EXPECT_LT(whole.peak, kClipped) << c.name << ": no clipping";
        EXPECT_GT(whole.rms, 1000) << c.name << ": not silent";
        // Sound all the way through: every ten seconds carry music.
        for (double s = 0; s + 10 < static_cast<double>(r.samples.size()) / 2 / r.sample_rate;
             s += 10)
            EXPECT_GT(LevelsOf(Seconds(r, s, s + 10)).rms, 200) << c.name << " at " << s << " s";
    }
}

TEST(SongsRender, FadeTakesTheSongDownToNearSilenceWhileItGoesOn) {
    testing_support::ModuleBuilder b(1);
    // An additive organ on channel 0, a note on every fourth row.
    b.Instrument(0, {0x01, 0x01, 0x00, 0x00, 0xF0, 0xF0, 0x00, 0x00, 0x01, 0, 0, 0});
    for (int row = 0; row < 64; row += 4) b.Cell(0, row, 0, 37 + row / 4);
    music::RenderOptions options;
    options.ticks = 200;
    options.fade_at = 50;
    const music::Rendering r = music::RenderSong(b.bytes, options);
    const double tick = 65'536.0 / 1'193'182;
    // The three windows lie before the fade begins at tick 50, within it, and after it has reached
    // the bottom.
    const Levels before = LevelsOf(Seconds(r, 10 * tick, 50 * tick));
    const Levels halfway = LevelsOf(Seconds(r, 75 * tick, 85 * tick));
    const Levels after = LevelsOf(Seconds(r, 120 * tick, 200 * tick));
    EXPECT_GT(before.rms, 2000);
    EXPECT_LT(halfway.rms, before.rms * 0.8);
    EXPECT_GT(halfway.rms, after.rms * 4);
    // The quietest setting is 47 dB down.
    EXPECT_LT(after.peak, before.peak / 100);
    // A peak of zero would mean that the song had stopped rather than faded.
    EXPECT_GT(after.peak, 0) << "the song goes on at the quietest setting";
}

TEST(SongsRender, RegisterListingNamesTheTickOfEachWrite) {
    testing_support::ModuleBuilder b(1);
    b.Cell(0, 0, 0, 1).Cell(0, 1, 0, 2);
    std::vector<testing_support::RegWrite> writes;
    music::RenderOptions options;
    options.ticks = 3;
    options.on_write = [&](std::int64_t tick, std::uint8_t reg, std::uint8_t value) {
        writes.push_back({tick, reg, value});
    };
    music::RenderSong(b.bytes, options);
    // Drops the leading writes of tick 0, which relies on writes arriving in tick order.
    std::vector<testing_support::RegWrite> played(
        std::find_if(writes.begin(), writes.end(), [](const auto& w) { return w.tick > 0; }),
        writes.end());
    // Each note clears the key-on bit (0x20) in 0xB0, sets the low pitch bits in 0xA0, then keys
    // on with the high bits. Note 1 has pitch number 0x16B, note 2 0x181, a semitone higher. The
    // second key-off writes 0x01, keeping the old note's high bits.
    EXPECT_EQ(played, (std::vector<testing_support::RegWrite>{{1, 0xB0, 0x00},
                                                              {1, 0xA0, 0x6B},
                                                              {1, 0xB0, 0x21},
                                                              {3, 0xB0, 0x01},
                                                              {3, 0xA0, 0x81},
                                                              {3, 0xB0, 0x21}}));
    EXPECT_EQ(writes.front(), (testing_support::RegWrite{0, 0x01, 0x00}));
}

// A rendering handed to a sink block by block is the one kept whole, sample for sample, with its
// length said first and each block small whatever the song's length: ticks that fall across a
// block's end, a fade, and a length that is no whole number of blocks.
TEST(SongsRender, SamplesStreamedToASinkAreTheSamplesKept) {
    struct Collected : music::SampleSink {
        // Stays -1 if Begin is never called.
        std::int64_t said = -1;
        std::size_t largest = 0;
        std::vector<std::int16_t> samples;
        void Begin(std::int64_t frames) override {
            EXPECT_TRUE(samples.empty()) << "the length comes first";
            said = frames;
        }
        void Take(std::span<const std::int16_t> stereo) override {
            largest = std::max(largest, stereo.size());
            samples.insert(samples.end(), stereo.begin(), stereo.end());
        }
    };
    music::RenderOptions options;
    options.ticks = 300;
    options.fade_at = 100;
    const music::Rendering kept = music::RenderSong(assets::IntroSong(), options);
    Collected sink;
    // Set only after the first rendering, because with a sink the result's own samples stay empty.
    options.sink = &sink;
    const music::Rendering streamed = music::RenderSong(assets::IntroSong(), options);
    EXPECT_TRUE(streamed.samples.empty());
    EXPECT_EQ(streamed.frames, kept.frames);
    EXPECT_EQ(sink.said, kept.frames);
    EXPECT_EQ(2 * static_cast<std::size_t>(kept.frames), kept.samples.size());
    EXPECT_TRUE(sink.samples == kept.samples);
    // Blocks are counted in samples, two to a frame.
    EXPECT_LE(sink.largest, 2u * 4096) << "blocks of a few thousand frames";
    // By the first test's formula, 301 ticks make 729,085 frames: 177 full blocks and 4,093 frames
    // over. Another tick count must also leave a remainder.
    EXPECT_NE(kept.frames % 4096, 0) << "the last block is a short one";
}

}  // namespace
