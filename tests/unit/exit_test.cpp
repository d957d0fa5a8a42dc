#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/exit_sequence.h"
#include "app/form_file.h"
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

using namespace testing_support;

namespace {

std::string Padded(const std::string& s) {
    return s + std::string(80 - s.size(), ' ');
}

// When each phase of the exit with VGA ends, for a start at `start`.
struct VgaExitMoments {
    pc::Time dark, picture_in, picture_out, black, music_done, written, credits_in, end;
    explicit VgaExitMoments(pc::Time start) {
        dark = FadeEnd(start, 10);                                                  // 1
        picture_in = FadeEnd(pc::NextRetraceAfter(pc::NextRetraceAfter(dark)), 5);  // 4-6
        picture_out = pc::NextRetraceAfter(picture_in + pc::Millis(2500));          // 7, 8
        black = FadeEnd(picture_out, 50);
        music_done = FadeEnd(black + pc::Millis(2000), 10);                            // 9
        written = FadeEnd(pc::NextRetraceAfter(pc::NextRetraceAfter(music_done)), 1);  // 10-14
        credits_in = FadeEnd(written, 10);                                             // 15
        end = credits_in + pc::Millis(1500);                                           // 16-20
    }
};

// The exit phase on its own, as the application phase leaves the run.
struct ExitRun {
    Harness h;
    int exit_code = -1;
    pc::Time start = 0;

    ExitRun(bool vga, bool kept, const char* name = "", bool adlib = false) : h(adlib) {
        app::VgaEnabled = vga;
        app::FormKept = kept;
        app::FinalFormName = name;
    }
    void Run() {
        start = h.host.Now();
        try {
            app::RunExit();
        } catch (const pc::RunEnd& end) {
            exit_code = end.exit_code;
        }
        h.host.RecordFinalFrame();
    }
};

TEST(Exit, CreditsWithAndWithoutTheReminder) {
    struct Case {
        bool vga, kept;
        const char* name;
        std::vector<std::string> rows;  // rows 1 on; the rest of the page is blank
    };
    const Case cases[] = {
        {true, false, "", {}},
        {false, false, "AB-APP.FRM", {}},  // a discarded form's name is never shown
        {true, true, "AB-APP.FRM", {ReminderLine("AB-APP.FRM")}},
        {false, true, "-APP.FRM", {ReminderLine("-APP.FRM")}},
    };
    for (const Case& c : cases) {
        ExitRun run(c.vga, c.kept, c.name);
        run.Run();
        EXPECT_EQ(run.exit_code, 0);
        std::vector<std::string> rows(std::begin(kCredits), std::end(kCredits));
        rows.insert(rows.end(), c.rows.begin(), c.rows.end());
        rows.push_back(kLastLine);
        for (int y = 1; y <= 25; ++y) {
            const std::string expected = y <= static_cast<int>(rows.size()) ? rows[y - 1] : "";
            EXPECT_EQ(run.h.Text(y), Padded(expected)) << c.name << " row " << y;
            for (int x = 1; x <= 80; ++x) ASSERT_EQ(run.h.Attr(x, y), 0x07) << x << "," << y;
        }
        // The cursor waits on the line below the last one, visible, blinking back on.
        EXPECT_EQ(screen::ConsoleWhereY(), static_cast<int>(rows.size()) + 1);
        EXPECT_EQ(screen::ConsoleWhereX(), 1);
        EXPECT_EQ(run.h.machine.bios.CursorShape(), screen::CursorVisible);
        EXPECT_TRUE(run.h.machine.blink);
        EXPECT_EQ(run.h.machine.dac, pc::DefaultColourTable());
    }
}

// A form that could not take its final name is named where it is: the next name of the stem
// where a folder has the final name, the working name where the final name leaves the folder.
TEST(Exit, TheReminderNamesTheFormWhereItIs) {
    for (const auto& [abbreviation, name] :
         {std::pair{"cd", "CD-AP2.FRM"}, {"c:", "QRB-APP.FRM"}}) {
        TempFolder folder;
        std::filesystem::create_directory("CD-APP.FRM");
        ExitRun run(false, false);
        app::CreateFormFile(app::Coder);
        app::FinishFormFile(abbreviation);
        ASSERT_TRUE(app::FormKept);
        run.Run();
        EXPECT_EQ(run.h.Text(std::size(kCredits) + 1), Padded(ReminderLine(name)));
    }
}

TEST(Exit, WithoutVgaItLastsTheFixedWaitsAndItsRetracesAndNeverTouchesColours) {
    ExitRun run(false, true, "XY-APP.FRM");
    run.h.machine.blink = false;
    run.Run();
    // Retrace waits before and after the picture, then FadeAllOut, two more and the credits.
    pc::Time t = pc::NextRetraceAfter(pc::NextRetraceAfter(run.start));
    const pc::Time shown = t;
    t = pc::NextRetraceAfter(t) + pc::Millis(2000);
    t = pc::NextRetraceAfter(pc::NextRetraceAfter(t)) + pc::Millis(1500);
    EXPECT_EQ(run.h.host.Now(), t);
    EXPECT_LT(run.h.host.Now() - run.start, pc::Millis(3500) + 5 * pc::RetraceStart(1));
    EXPECT_TRUE(DacNeverReached(run.h.machine));
    for (const pc::headless::Frame& f : run.h.host.frames())
        ASSERT_EQ(f.dac, pc::DefaultColourTable());

    // The exit picture is on show, cursor hidden, for the 2000 ms wait.
    for (pc::Time at : {shown, shown + pc::Millis(1990)}) {
        const pc::headless::Frame& f = FrameAt(run.h.host, at);
        EXPECT_TRUE(SameRows(f.page, assets::ExitScreen()));
        EXPECT_EQ(f.cursor_shape, screen::CursorHidden);
    }
    EXPECT_TRUE(run.h.machine.blink);
    EXPECT_EQ(run.exit_code, 0);
}

TEST(Exit, WithVgaEveryFadeAndPauseInOrder) {
    ExitRun run(true, false);
    // The application phase left a picture in a colour of its own.
    screen::ShowScreen(assets::FormScreen());
    run.h.machine.dac[3] = {10, 20, 30};
    run.Run();

    const VgaExitMoments m(run.start);
    EXPECT_EQ(run.h.host.Now(), m.end);
    const auto [dark, picture_in, picture_out, black, music_done, written, credits_in, end] = m;

    const auto defaults = pc::DefaultColourTable();
    auto black_table = [](const pc::headless::Frame& f) {
        for (int i = 0; i < 64; ++i)
            if (!(f.dac[i] == pc::Rgb6{})) return false;
        return true;
    };
    EXPECT_TRUE(black_table(FrameAt(run.h.host, dark)));
    // The exit picture fades in with the colours the first fade captured from the last picture,
    // not with those of the mode set.
    auto previous_colours = [&](const pc::headless::Frame& f) {
        for (int i = 0; i < 64; ++i)
            if (!(f.dac[i] == (i == 3 ? pc::Rgb6{10, 20, 30} : defaults[i]))) return false;
        return true;
    };
    const pc::headless::Frame& exit_picture = FrameAt(run.h.host, picture_in + pc::Millis(1000));
    EXPECT_TRUE(SameRows(exit_picture.page, assets::ExitScreen()));
    EXPECT_TRUE(previous_colours(exit_picture));
    EXPECT_EQ(exit_picture.cursor_shape, screen::CursorHidden);
    EXPECT_TRUE(previous_colours(FrameAt(run.h.host, picture_out - pc::Millis(5))));
    EXPECT_FALSE(previous_colours(FrameAt(run.h.host, picture_out + pc::Millis(100))));
    EXPECT_TRUE(black_table(FrameAt(run.h.host, black)));
    EXPECT_TRUE(black_table(FrameAt(run.h.host, black + pc::Millis(2500))));
    // After the mode set the page is black again before a credit line is written.
    for (const pc::headless::Frame& f : run.h.host.frames())
        if (f.at > music_done && f.at <= written && f.page[2] != ' ') {
            EXPECT_TRUE(black_table(f));
        }
    const pc::headless::Frame& credits = FrameAt(run.h.host, credits_in);
    EXPECT_EQ(credits.dac, defaults);
    EXPECT_EQ(credits.page[2], 0xFE);
    EXPECT_EQ(run.h.machine.dac, defaults);
    // The closing fades captured the default colours.
    for (int i = 0; i < 64; ++i) EXPECT_EQ(screen::SavedPalette[i], defaults[i]) << i;
}

TEST(Exit, MusicFadesForTheWaitAndAFadeThenStops) {
    ExitRun run(true, false, "", false);
    LoggingChip card;
    run.h.machine.fm = &card;
    app::MusicActive = true;
    music::MusicStart(assets::IntroSong());
    card.writes.clear();
    run.Run();
    // The song fades from the first tick of the 2000 ms wait, and nothing is written to the
    // card after the music's fade-out, which ends with its colour-table fade.
    const VgaExitMoments m(run.start);
    ASSERT_FALSE(card.writes.empty());
    EXPECT_EQ(card.writes.back().at, m.music_done);
    pc::Time first_level = 0;  // channel 0's carrier level is written only while fading
    for (const auto& w : card.writes)
        if (w.reg == 0x43 && !first_level) first_level = w.at;
    EXPECT_GT(first_level, m.black);
    EXPECT_LE(first_level, m.black + pc::TimerTickStart(1));
    EXPECT_EQ(run.exit_code, 0);
}

TEST(Exit, KeysTypedDuringTheExitAreGone) {
    ExitRun run(true, false);
    for (int ms : {100, 3000, 9000, 13500})
        run.h.host.PressAt(pc::Millis(ms), pc::keys::CharacterKey('q'));
    run.Run();
    EXPECT_TRUE(run.h.host.script_done());
    EXPECT_TRUE(run.h.machine.keyboard.Empty());
    EXPECT_EQ(run.exit_code, 0);
}

TEST(Exit, UnwrittenFormTakesTheReminderPlaceAndExitsWithOne) {
    TempFolder folder;
    testing_support::TakeEveryWorkingName();
    ExitRun run(false, false);
    app::CreateFormFile(app::Coder);
    app::FinishFormFile("ab");
    ASSERT_TRUE(app::FormWriteFailed());
    const std::string failure = app::FormFailureLine();
    run.Run();
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.h.Text(5), Padded(kCredits[4]));
    EXPECT_EQ(run.h.Text(6), Padded(failure));
    EXPECT_EQ(run.h.Text(7), Padded(kLastLine));
    EXPECT_EQ(run.h.Text(8), Padded(""));
}

}  // namespace
