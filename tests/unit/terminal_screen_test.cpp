// Whole runs drawn on a model of a terminal: after every frame the writer sends, the terminal's
// screen looks like the page, in both colour modes, on a line that takes every frame and on one
// so slow that most frames are left out, over a screen someone else has drawn on, on a terminal
// whose erases leave its own colour (GNU screen, dvtm: the page's black is written, never
// erased) and on one that repeats glyphs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coder_run.h"
#include "pc/terminal/screen_writer.h"
#include "terminal_screen.h"

using namespace testing_support;
using pc::terminal::ScreenWriter;

namespace {

struct Line {
    const char* what;
    double bytes_per_second;  // 0: the terminal takes every frame at once
    bool redrawn_midway;      // the screen is taken from under the writer halfway through
    int width = pc::kColumns, height = pc::kRows;  // the terminal's; the page in its middle
    bool erases_in_colour = true;
    bool repeats = false;
};

TEST(TerminalScreen, EveryFrameOfAWholeRunLeavesTheScreenAsThePage) {
    ASSERT_EQ(TheCoderRun().exit_code, 0);
    const std::vector<pc::headless::Frame>& frames = TheCoderRun().frames;
    ASSERT_GT(frames.size(), 500u);
    const Line lines[] = {
        {"every frame", 0, false},
        {"a 2400-byte/s line", 2400, false},
        {"every frame, the screen cleared by someone else midway", 0, true},
        {"a 9600-byte/s line, the screen cleared by someone else midway", 9600, true},
        {"every frame, in a terminal of 103x31", 0, false, 103, 31},
        {"every frame, erases in the terminal's own colour, in 103x31", 0, false, 103, 31, false},
        {"a 9600-byte/s line, erases in the terminal's own colour, cleared midway", 9600, true, 80,
         25, false},
        {"every frame, glyphs repeated", 0, false, 80, 25, true, true},
        {"every frame, glyphs repeated, erases in the terminal's own colour", 0, false, 80, 25,
         false, true},
    };
    for (ColourMode mode : {ColourMode::kTrueColour, ColourMode::k256}) {
        for (const Line& line : lines) {
            SCOPED_TRACE(std::string(mode == ColourMode::k256 ? "256 colours, " : "24-bit, ") +
                         line.what);
            ScreenWriter writer(mode, true, line.erases_in_colour, line.repeats);
            writer.Fit(line.width, line.height);
            TerminalScreen screen(line.erases_in_colour, line.width, line.height);
            screen.TakeRepeats(line.repeats);
            const int left = (line.width - pc::kColumns) / 2, top = (line.height - pc::kRows) / 2;
            std::size_t sent = 0;
            bool redrawn = false;
            pc::Time line_free_at = 0;
            // A frame goes out when the line has taken the last one; the pictures in between
            // are never seen, the latest is sent as soon as the line is free.
            const pc::headless::Frame* waiting = nullptr;
            auto send = [&](const pc::headless::Frame& f, pc::Time at) {
                if (line.redrawn_midway && !redrawn && &f >= &frames[frames.size() / 2]) {
                    writer.Invalidate();
                    screen.Scramble();
                    redrawn = true;
                }
                const Picture picture = PictureOfFrame(f);
                std::string out;
                writer.Frame(picture, out);
                screen.Feed(out);
                ++sent;
                if (line.bytes_per_second > 0)
                    line_free_at =
                        at + static_cast<pc::Time>(out.size() / line.bytes_per_second * 1e9);
                const std::string differences = Differences(screen, picture, mode, left, top);
                ASSERT_EQ(differences, "") << "frame at " << f.at / 1'000'000 << " ms";
            };
            for (const pc::headless::Frame& f : frames) {
                if (waiting && line_free_at <= f.at) {
                    send(*waiting, line_free_at);
                    waiting = nullptr;
                }
                if (line_free_at <= f.at)
                    send(f, f.at);
                else
                    waiting = &f;
                if (testing::Test::HasFatalFailure()) return;
            }
            if (waiting) send(*waiting, line_free_at);
            if (testing::Test::HasFatalFailure()) return;
            if (line.bytes_per_second > 0)
                EXPECT_LT(sent, frames.size() / 2) << "the slow line should leave frames out";
            else
                EXPECT_EQ(sent, frames.size());
        }
    }
}

}  // namespace
