#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/intro.h"
#include "app/startup.h"
#include "assets/assets.h"
#include "flow_scenario.h"
#include "harness.h"
#include "pc/bios_keys.h"
#include "screen/console.h"
#include "screen/palette.h"
#include "screen/video.h"

using testing_support::DacNeverReached;
using testing_support::FadeEnd;
using testing_support::FrameAt;
using testing_support::Harness;
using testing_support::kNoAdLib;
using testing_support::LoggingChip;
using testing_support::SameRows;

namespace {

constexpr pc::Time kFlash = 64 * pc::Millis(4);

// The retraces that start the prompt's passes (a frame, 50 ms, then the next retrace: four
// frames a pass), from the first up to the pass that reads a key typed at `key`.
std::vector<pc::Time> PromptPasses(pc::Time first, pc::Time key) {
    std::vector<pc::Time> passes{first};
    while (passes.back() + pc::Millis(50) < key)
        passes.push_back(pc::NextRetraceAfter(passes.back() + pc::Millis(50)));
    return passes;
}

// The intro on its own, on a card that logs its writes (or on none).
struct IntroRun {
    LoggingChip card;
    Harness h{kNoAdLib};

    IntroRun(std::vector<std::string> args, bool with_card = true) {
        if (with_card) h.machine.fm = &card;
        app::SetCommandLine(std::move(args));
    }
    void Run() {
        app::RunIntro();
        h.host.RecordFinalFrame();
    }
    // The card test ends with its last write, 04h := 80h, and no wait: the intro goes on from
    // there (and the song, if any, starts there).
    pc::Time Detected() const {
        const auto resets = card.TimesOf(0x04, 0x80);
        return resets.empty() ? 0 : resets.back();
    }
};

// The frame number of prompt pass j, going up from frame 1 first: 2, 3, ... 16, 15, ... 0, 1 ...
int PromptFrameOfPass(int j) {
    const int k = (j + 2) % 32;
    return k <= 16 ? k : 32 - k;
}

std::string PromptCells(const pc::TextPage& page) {
    const int at = pc::CellOffset(31, 20);
    return {page.begin() + at, page.begin() + at + 42};
}
std::string PromptFrame(int k) {
    const auto frames = assets::PromptFrames();
    return {frames.begin() + 42 * k, frames.begin() + 42 * k + 42};
}

// Row 20 outside the prompt, and rows 21 to 25, blank in the start-up attribute.
bool BelowThePictureBlank(const pc::TextPage& page) {
    for (int i = pc::CellOffset(1, 20); i < pc::kPageBytes; i += 2) {
        if (i >= pc::CellOffset(31, 20) && i < pc::CellOffset(52, 20)) continue;
        if (page[i] != 0x20 || page[i + 1] != 0x07) return false;
    }
    return true;
}

TEST(Intro, FlashesRampEntryZeroAloneWithoutRetraceWaits) {
    Harness h;
    h.host.WaitUntil(pc::Millis(5));  // between two retraces
    screen::SavedPalette[0] = {1, 2, 3};
    const auto defaults = pc::DefaultColourTable();
    for (bool up : {true, false}) {
        const pc::Time start = h.host.Now();
        up ? app::FlashToWhite() : app::FlashFromWhite();
        EXPECT_EQ(h.host.Now() - start, kFlash);
        const std::uint8_t end = up ? 63 : 0;
        EXPECT_EQ(h.machine.dac[0], (pc::Rgb6{end, end, end}));
        for (int i = 1; i < 256; ++i) ASSERT_EQ(h.machine.dac[i], defaults[i]) << i;
        EXPECT_EQ(screen::SavedPalette[0], (pc::Rgb6{1, 2, 3}));
    }
}

TEST(Intro, PicturesChangeAtThePeaksOfTheEightFlashes) {
    IntroRun run({});
    const pc::Time stray_enter = pc::Millis(3000);  // during the flashes
    run.h.host.PressAt(stray_enter, pc::keys::kEnter);
    run.h.host.PressAt(pc::Millis(8000), pc::keys::kEnter);
    run.Run();

    const pc::Time detected = run.Detected();
    ASSERT_GT(detected, 0);
    const pc::Time black = FadeEnd(detected, 0);
    const pc::Time shown = FadeEnd(black, 10);  // picture 1 faded in: the flashes begin
    const pc::Time flashes_end = shown + 8 * kFlash;
    ASSERT_GT(stray_enter, shown);
    ASSERT_LT(stray_enter, flashes_end);
    const assets::Bytes pictures[] = {assets::IntroScreen1(), assets::IntroScreen2(),
                                      assets::IntroScreen2(), assets::IntroScreen3(),
                                      assets::IntroScreen3(), assets::IntroScreen4(),
                                      assets::IntroScreen4(), assets::IntroScreen1()};
    const auto defaults = pc::DefaultColourTable();
    int frames = 0;
    for (const pc::headless::Frame& f : run.h.host.frames()) {
        if (f.at < shown || f.at >= flashes_end) continue;
        ++frames;
        // Flash n rises (even n) or falls (odd n) one level every 4 ms.
        const int n = static_cast<int>((f.at - shown) / kFlash);
        const int step = static_cast<int>((f.at - shown) % kFlash / pc::Millis(4));
        const std::uint8_t level = static_cast<std::uint8_t>(n % 2 == 0 ? step : 63 - step);
        ASSERT_EQ(f.dac[0], (pc::Rgb6{level, level, level})) << "flash " << n << " at " << f.at;
        ASSERT_TRUE(SameRows(f.page, pictures[n])) << "flash " << n << " at " << f.at;
        ASSERT_TRUE(BelowThePictureBlank(f.page));
        for (int i = 1; i < 256; ++i) ASSERT_EQ(f.dac[i], defaults[i]) << i;
        EXPECT_TRUE(pc::headless::HasOwnFont(f));
        EXPECT_EQ(f.cursor_shape, screen::CursorHidden);
    }
    EXPECT_GE(frames, 140);  // every retrace of the 2048 ms shows a new level
    // The picture faded in from black, with the defaults captured by the first fade-out.
    EXPECT_EQ(FrameAt(run.h.host, black).dac[7], pc::Rgb6{});
    EXPECT_EQ(FrameAt(run.h.host, shown - pc::Millis(1)).dac, defaults);
    // The stray Enter did not end the prompt: the one at 8 s did.
    const auto passes = PromptPasses(pc::NextRetraceAfter(flashes_end), pc::Millis(8000));
    EXPECT_EQ(run.h.host.Now(), FadeEnd(passes.back() + pc::Millis(50), 10));
    // Black, page clear, the defaults saved for the menu.
    for (int i = 0; i < 64; ++i) EXPECT_EQ(run.h.machine.dac[i], pc::Rgb6{}) << i;
    for (int i = 0; i < 64; ++i) EXPECT_EQ(screen::SavedPalette[i], defaults[i]) << i;
    for (int y = 1; y <= 25; ++y) EXPECT_EQ(run.h.Text(y), std::string(80, ' ')) << y;
    EXPECT_EQ(run.h.machine.bios.CursorShape(), screen::CursorHidden);
    EXPECT_TRUE(app::MusicActive);
    EXPECT_EQ(run.card.TimesOf(0x01, 0x20), std::vector<pc::Time>{detected});
}

TEST(Intro, PromptSweepsBackAndForthUntilEnterOnly) {
    IntroRun run({"nosound"});
    // Keys before the prompt are dropped; during it, Esc, a letter and an extended key (two
    // passes) are read and dropped; only Enter ends it.
    run.h.host.PressAt(pc::Millis(100), pc::keys::kEnter);
    run.h.host.PressAt(pc::Millis(3500), pc::keys::CharacterKey('x'));
    run.h.host.PressAt(pc::Millis(4000), pc::keys::kEsc);
    run.h.host.PressAt(pc::Millis(5000), pc::keys::Extended(pc::keys::kScanF1));
    run.h.host.PressAt(pc::Millis(5001), pc::keys::Extended(0x1C));  // the Enter key's scan code
    const pc::Time enter = pc::Millis(9000);
    run.h.host.PressAt(enter, pc::keys::kEnter);
    run.Run();

    const pc::Time first_pass =
        pc::NextRetraceAfter(FadeEnd(FadeEnd(run.Detected(), 0), 10) + 8 * kFlash);
    const auto passes = PromptPasses(first_pass, enter);
    ASSERT_GT(passes.size(), 40u);  // more than a whole sweep
    for (int j = 0; j < static_cast<int>(passes.size()); ++j) {
        const pc::headless::Frame& f = FrameAt(run.h.host, passes[j]);
        ASSERT_EQ(f.at, passes[j]);  // every pass shows a new frame
        ASSERT_EQ(PromptCells(f.page), PromptFrame(PromptFrameOfPass(j))) << "pass " << j;
        ASSERT_TRUE(BelowThePictureBlank(f.page)) << "pass " << j;
        ASSERT_TRUE(SameRows(f.page, assets::IntroScreen1())) << "pass " << j;
    }
    EXPECT_EQ(run.h.host.Now(), FadeEnd(passes.back() + pc::Millis(50), 10));
    // The last frame stays until the fade-out.
    EXPECT_EQ(PromptCells(FrameAt(run.h.host, run.h.host.Now() - pc::Millis(20)).page),
              PromptFrame(PromptFrameOfPass(static_cast<int>(passes.size()) - 1)));
    // Without sound the card is still tested, and no song starts.
    EXPECT_FALSE(app::MusicActive);
    EXPECT_EQ(run.card.TimesOf(0x04, 0x80).size(), 2u);
    EXPECT_TRUE(run.card.TimesOf(0x01, 0x20).empty());
}

TEST(Intro, WithoutVgaOnlyTheFirstPictureAndThePromptAndNoColourTable) {
    for (bool card : {true, false}) {
        IntroRun run({"NoVga"}, card);
        const pc::Time enter = pc::Millis(2000);
        run.h.host.PressAt(enter, pc::keys::kEnter);
        run.Run();
        EXPECT_TRUE(DacNeverReached(run.h.machine));
        // The detection takes its fixed waits with or without a card.
        const pc::Time detected = pc::NextRetraceAfter(0) + pc::Millis(3 * 6 + 23 * 4 + 85);
        if (card) {
            EXPECT_EQ(run.Detected(), detected);
        }
        const pc::Time first_pass = pc::NextRetraceAfter(detected);
        EXPECT_EQ(run.h.host.Now(), PromptPasses(first_pass, enter).back() + pc::Millis(50));
        for (const pc::headless::Frame& f : run.h.host.frames()) {
            ASSERT_EQ(f.dac, pc::DefaultColourTable());
            ASSERT_FALSE(pc::headless::HasOwnFont(f));
            if (f.at >= first_pass && f.at < run.h.host.Now()) {
                ASSERT_TRUE(SameRows(f.page, assets::IntroScreen1())) << f.at;
                ASSERT_TRUE(BelowThePictureBlank(f.page)) << f.at;
            }
        }
        EXPECT_EQ(PromptCells(FrameAt(run.h.host, first_pass).page), PromptFrame(2));
        // Cleared at once after Enter.
        for (int y = 1; y <= 25; ++y) EXPECT_EQ(run.h.Text(y), std::string(80, ' ')) << y;
        EXPECT_EQ(app::MusicActive, card);
    }
}

}  // namespace
