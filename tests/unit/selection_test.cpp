#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/form_file.h"
#include "app/selection.h"
#include "app/startup.h"
#include "assets/assets.h"
#include "flow_scenario.h"
#include "harness.h"
#include "music/music.h"
#include "pc/bios_keys.h"
#include "screen/console.h"
#include "screen/palette.h"
#include "screen/video.h"
#include "temp_folder.h"

using pc::keys::CharacterKey;
using pc::keys::Extended;
using testing_support::DacNeverReached;
using testing_support::FadeEnd;
using testing_support::FrameAt;
using testing_support::Harness;
using testing_support::kNoAdLib;
using testing_support::LoggingChip;
using testing_support::SameRows;
using testing_support::TempFolder;

namespace {

// The application phase, begun where the intro leaves the run: the page blank, the cursor
// hidden, and with VGA the custom font loaded, the table black and the defaults saved; with
// music the intro song playing on a card that logs its writes.
struct SelectionRun {
    LoggingChip card;
    Harness h{kNoAdLib};
    pc::Time start = 0;

    SelectionRun(bool vga, bool music) {
        app::VgaEnabled = vga;
        app::MusicActive = music;
        h.machine.fm = &card;
        screen::ConsoleTextMode();
        if (vga) {
            screen::LoadFont(assets::CustomFont());
            screen::FadeOut(0);
        }
        screen::SetCursorShape(screen::CursorHidden);
        screen::ConsoleClear();
        if (music) music::MusicStart(assets::IntroSong());
        card.writes.clear();
        start = h.host.Now();
    }
    // The menu takes its key the moment it is ready, after the fade-in.
    pc::Time MenuReady() const {
        const pc::Time shown = pc::NextRetraceAfter(start);
        return app::VgaEnabled ? FadeEnd(shown, 10) : shown;
    }
    pc::Time MenuGone() const { return app::VgaEnabled ? FadeEnd(MenuReady(), 10) : MenuReady(); }
    // Enter for every question, the abbreviation "ab" for the second.
    void AnswerEverything() {
        h.host.Press(pc::keys::kEnter);
        h.host.Type("ab\r");
        for (int i = 0; i < 40; ++i) h.host.Press(pc::keys::kEnter);
    }
};

TEST(Selection, MenuKeysGiveTheKind) {
    using namespace pc::keys;
    struct Case {
        std::vector<std::uint16_t> keys;
        app::ApplicationKind kind;
    };
    const Case cases[] = {
        {{kEnter}, app::Coder},
        {{kSpace}, app::Coder},
        {{Extended(kScanRight), kEnter}, app::DistSite},  // item 2 is DistSite, not Artist
        {{Extended(kScanDown), Extended(kScanDown), kSpace}, app::Artist},
        {{Extended(kScanEnd), kEnter}, app::Writer},
        {{Extended(kScanLeft), kEnter}, app::Coder},
        {{Extended(kScanEnd), Extended(kScanUp), kEsc}, app::Cancelled},
    };
    for (const Case& c : cases) {
        SelectionRun run(true, false);
        for (std::uint16_t k : c.keys) run.h.host.Press(k);
        EXPECT_EQ(app::ChooseApplicationKind(), c.kind) << c.keys.size();
        EXPECT_EQ(run.h.host.Now(), run.MenuGone());
        // The bar lies over the picture's bottom row; the rest of the picture is the menu's.
        const pc::headless::Frame& menu = FrameAt(run.h.host, run.MenuReady());
        EXPECT_TRUE(std::equal(menu.page.begin(), menu.page.begin() + 24 * 160,
                               assets::MenuScreen().begin()));
        EXPECT_EQ(run.h.Text(25, 5, 20), " APPLY AS CODER ");
        EXPECT_EQ(run.h.Text(25, 22, 40), " APPLY AS DISTSITE ");
        EXPECT_EQ(run.h.Text(25, 42, 58), " APPLY AS ARTIST ");
        EXPECT_EQ(run.h.Text(25, 60, 76), " APPLY AS WRITER ");
        const int current = c.kind == app::Cancelled ? 3 : c.kind;
        const int columns[] = {5, 22, 42, 60};
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(run.h.Attr(columns[i - 1] + 1, 25), i == current ? 0x1F : 0x08) << i;
        // The menu faded in from black, was seen at full colour, and faded out.
        EXPECT_EQ(FrameAt(run.h.host, run.start + pc::Millis(1)).dac[7], pc::Rgb6{});
        EXPECT_EQ(menu.dac, pc::DefaultColourTable());
        for (int i = 0; i < 64; ++i) EXPECT_EQ(run.h.machine.dac[i], pc::Rgb6{}) << i;
    }
}

TEST(Selection, WithoutVgaThePicturesAppearAtOnceAndNoColourIsTouched) {
    TempFolder folder;
    SelectionRun run(false, false);
    const pc::Time chosen = run.start + pc::Millis(500);
    run.h.host.PressAt(chosen, pc::keys::kEnter);
    run.AnswerEverything();
    app::RunApplication();
    EXPECT_TRUE(DacNeverReached(run.h.machine));
    const pc::headless::Frame& menu = FrameAt(run.h.host, run.MenuReady());
    EXPECT_EQ(menu.at, run.MenuReady());
    EXPECT_TRUE(
        std::equal(menu.page.begin(), menu.page.begin() + 24 * 160, assets::MenuScreen().begin()));
    // The form screen follows the choice at once, in the adapter's own font, rows 24 and 25
    // black on black.
    const pc::headless::Frame& form = FrameAt(run.h.host, pc::NextRetraceAfter(chosen));
    EXPECT_EQ(form.at, pc::NextRetraceAfter(chosen));
    EXPECT_TRUE(SameRows(form.page, assets::FormScreen().first(19 * 160)));
    EXPECT_FALSE(pc::headless::HasOwnFont(form));
    EXPECT_EQ(form.cursor_shape, screen::CursorHidden);
    for (int i = 23 * 160; i < pc::kPageBytes; ++i) ASSERT_EQ(form.page[i], 0) << i;
    for (const pc::headless::Frame& f : run.h.host.frames())
        ASSERT_EQ(f.dac, pc::DefaultColourTable());
    EXPECT_TRUE(app::FormKept);
    EXPECT_EQ(folder.Names(), std::set<std::string>{"AB-APP.FRM"});
}

TEST(Selection, CancelLeavesNoFormAnEmptyPageAndTheColoursBack) {
    for (bool vga : {true, false}) {
        TempFolder folder;
        folder.Write("QRB-APP.FRM", "an older form");
        SelectionRun run(vga, true);
        run.h.host.Press(Extended(pc::keys::kScanRight));
        run.h.host.Press(pc::keys::kEsc);
        app::RunApplication();
        EXPECT_EQ(run.h.host.Now(), pc::NextRetraceAfter(pc::NextRetraceAfter(run.MenuGone())));
        EXPECT_FALSE(app::FormKept);
        EXPECT_EQ(folder.Names(), std::set<std::string>{"QRB-APP.FRM"});
        EXPECT_EQ(TempFolder::Read("QRB-APP.FRM"), "an older form");
        for (int y = 1; y <= 25; ++y) {
            ASSERT_EQ(run.h.Text(y), std::string(80, ' ')) << y;
            for (int x = 1; x <= 80; ++x) ASSERT_EQ(run.h.Attr(x, y), screen::ConsoleAttr);
        }
        EXPECT_EQ(run.h.machine.dac, pc::DefaultColourTable()) << vga;
        // The intro song plays on: neither a new song nor a fade.
        EXPECT_TRUE(run.card.TimesOf(0x01, 0x20).empty());
        for (const auto& w : run.card.writes) EXPECT_NE(w.reg, 0x43);
        const pc::Time end = run.h.host.Now();
        screen::ConsoleDelay(2000);
        ASSERT_FALSE(run.card.writes.empty());
        EXPECT_GT(run.card.writes.back().at, end);
    }
}

TEST(Selection, SongChangeAddsThreeSecondsOnlyWithMusic) {
    for (bool music : {true, false}) {
        TempFolder folder;
        SelectionRun run(true, music);
        run.h.host.Press(pc::keys::kEnter);
        run.AnswerEverything();
        app::RunApplication();
        const pc::Time gone = run.MenuGone();
        const pc::Time form_up = gone + (music ? pc::Millis(3000) : 0);
        // The form screen is put up the moment the song has changed, on a black table.
        const pc::headless::Frame& form = FrameAt(run.h.host, pc::NextRetraceAfter(form_up));
        EXPECT_EQ(form.at, pc::NextRetraceAfter(form_up)) << music;
        EXPECT_TRUE(SameRows(form.page, assets::FormScreen().first(19 * 160))) << music;
        EXPECT_TRUE(pc::headless::HasOwnFont(form));
        EXPECT_EQ(form.dac[7], pc::Rgb6{});
        EXPECT_EQ(FrameAt(run.h.host, FadeEnd(form_up, 10)).dac, pc::DefaultColourTable());
        if (music) {
            // The intro song fades from the next tick, and the form song starts 3000 ms on.
            EXPECT_EQ(run.card.TimesOf(0x01, 0x20), std::vector<pc::Time>{form_up});
            pc::Time first_fade = 0;
            for (const auto& w : run.card.writes)
                if (w.reg == 0x43 && !first_fade) first_fade = w.at;
            EXPECT_GT(first_fade, gone);
            EXPECT_LE(first_fade, gone + pc::TimerTickStart(1));
        } else {
            EXPECT_TRUE(run.card.writes.empty());
        }
        EXPECT_TRUE(app::FormKept);
    }
}

TEST(Selection, TypedAheadKeysCountOnlyAfterTheChoice) {
    TempFolder folder;
    SelectionRun run(true, true);
    const pc::Time ready = run.MenuReady(), gone = run.MenuGone();
    run.h.host.PressAt(run.start + pc::Millis(300), pc::keys::kEnter);  // menu fading in
    run.h.host.Press(Extended(pc::keys::kScanRight));
    run.h.host.Paste("\rq");                                         // behind the choice
    run.h.host.PressAt(ready + pc::Millis(300), CharacterKey('a'));  // menu fading out
    run.h.host.PressAt(gone + pc::Millis(1000), CharacterKey('b'));  // song changing
    run.h.host.PressAt(gone + pc::Millis(3300), CharacterKey('c'));  // form fading in
    run.AnswerEverything();
    app::RunApplication();
    ASSERT_EQ(folder.Names(), std::set<std::string>{"AB-APP.FRM"});
    const std::string form = TempFolder::Read("AB-APP.FRM");
    EXPECT_NE(form.find("Apply form for: DistSite\r\n"), std::string::npos);
    EXPECT_NE(form.find("Handle.:   Abc\r\n"), std::string::npos) << form;
}

}  // namespace
