#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/terminal/screen_writer.h"
#include "pc/terminal/terminfo.h"
#include "pc/terminal/tmux_status.h"
#include "terminal_screen.h"

namespace {

using namespace pc::line;
using namespace pc::terminal;
using testing_support::Differences;
using testing_support::TerminalScreen;

// The bytes left once every escape sequence the writer uses is taken out.
std::string WithoutOwnSequences(const std::string& out) {
    static const std::regex own("\x1b\\[(\\?(1049|7|25|2004|2026)[hl]|[0-9;]*[mHJABCDGX])");
    return std::regex_replace(out, own, "");
}

// The glyphs a frame writes: without the sequences, and without the carriage returns, line feeds
// and backspaces that move the cursor.
std::string Glyphs(const std::string& frame) {
    std::string glyphs = WithoutOwnSequences(frame);
    std::erase_if(glyphs, [](char c) { return c == '\r' || c == '\n' || c == '\b'; });
    return glyphs;
}

// The synchronized update's opening sequence, which every frame starts with.
constexpr std::size_t kSyncLength = 8;

std::string Draw(ScreenWriter& writer, const pc::Machine& m) {
    std::string out;
    writer.Frame(PictureOf(m), out);
    return out;
}

void PutCell(pc::Machine& m, int column, int row, std::uint8_t character, std::uint8_t attr) {
    m.page[pc::CellOffset(column, row)] = character;
    m.page[pc::CellOffset(column, row) + 1] = attr;
}

TEST(TerminalOutput, OneChangedCellCostsAFewBytesAndNoChangeNothing) {
    for (ColourMode mode : {ColourMode::kTrueColour, ColourMode::k256}) {
        pc::Machine m;
        ScreenWriter writer(mode);
        TerminalScreen screen;
        screen.Feed(Draw(writer, m));
        EXPECT_EQ(Differences(screen, PictureOf(m), mode), "");
        EXPECT_EQ(Draw(writer, m), "");
        PutCell(m, 40, 12, 0xDB, 0x1E);
        const std::string one = Draw(writer, m);
        EXPECT_LT(one.size(), 80u) << one;
        EXPECT_NE(one.find("\x1b[12;40H"), std::string::npos);
        EXPECT_NE(one.find("█"), std::string::npos);
        // The same colours again need no new SGR.
        PutCell(m, 41, 12, 0xDB, 0x1E);
        const std::string next = Draw(writer, m);
        EXPECT_EQ(next.find('m'), std::string::npos) << next;
    }
}

TEST(TerminalOutput, ColoursComeFromTheColourTableAtTheFrame) {
    pc::Machine m;
    ScreenWriter writer(ColourMode::kTrueColour);
    PutCell(m, 1, 1, 'A', 0x1E);  // yellow on blue
    const std::string first = Draw(writer, m);
    EXPECT_NE(first.find("38;2;255;255;85;48;2;0;0;170mA"), std::string::npos) << first;
    // A fade step on the blue entry repaints exactly the cells that show it.
    m.dac[pc::kTextColourEntry[1]] = {0, 0, 21};
    const std::string faded = Draw(writer, m);
    EXPECT_NE(faded.find("48;2;0;0;85"), std::string::npos);
    EXPECT_EQ(Glyphs(faded), "A");
    // A flash of the black entry repaints the whole page.
    TerminalScreen screen;
    screen.Feed(first + faded);
    m.dac[0] = {63, 63, 63};
    screen.Feed(Draw(writer, m));
    EXPECT_EQ(Differences(screen, PictureOf(m), ColourMode::kTrueColour), "");
    EXPECT_EQ(screen.At(79, 24).back, (Rgb8{255, 255, 255}));
}

TEST(TerminalOutput, WideningRoundsToNearest) {
    const std::pair<std::uint8_t, std::uint8_t> cases[] = {
        {0, 0}, {1, 4}, {21, 85}, {32, 130}, {42, 170}, {62, 251}, {63, 255}};
    for (auto [six, eight] : cases) EXPECT_EQ(Widen({six, six, six}).red, eight) << int(six);
}

TEST(TerminalOutput, Nearest256Colours) {
    const std::pair<Rgb8, int> cases[] = {
        {{0, 0, 0}, 16},     {{255, 255, 255}, 231}, {{255, 0, 0}, 196}, {{128, 128, 128}, 244},
        {{170, 85, 0}, 130}, {{8, 8, 8}, 232},       {{0, 0, 170}, 19},  {{85, 255, 255}, 87},
    };
    for (auto [rgb, index] : cases)
        EXPECT_EQ(Nearest256(rgb), index)
            << int(rgb.red) << "," << int(rgb.green) << "," << int(rgb.blue);
    pc::Machine m;
    ScreenWriter writer(ColourMode::k256);
    PutCell(m, 1, 1, 'B', 0x4F);
    EXPECT_NE(Draw(writer, m).find("38;5;231;48;5;124mB"), std::string::npos);
}

// A fade in 256 colours: each of its 64 steps, for every colour a page has, is the nearest the
// 240 entries of the cube and the grey ramp hold, so it is as smooth as the palette allows.
TEST(TerminalOutput, AFadeIn256ColoursTakesTheNearestEntryAtEveryStep) {
    auto distance = [](const Rgb8& a, const Rgb8& b) {
        auto d = [](int x, int y) { return (x - y) * (x - y); };
        return d(a.red, b.red) + d(a.green, b.green) + d(a.blue, b.blue);
    };
    const pc::Machine m;
    for (std::uint8_t text = 0; text < 16; ++text) {
        const pc::Rgb6 full = m.TextColour(text);
        for (int level = 0; level <= 63; ++level) {
            auto scaled = [&](std::uint8_t v) { return static_cast<std::uint8_t>(v * level / 63); };
            const Rgb8 colour = Widen({scaled(full.red), scaled(full.green), scaled(full.blue)});
            int best = distance(colour, Palette256(16));
            for (int index = 17; index < 256; ++index)
                best =
                    std::min(best, distance(colour, Palette256(static_cast<std::uint8_t>(index))));
            EXPECT_EQ(distance(colour, Palette256(Nearest256(colour))), best)
                << "text colour " << int(text) << " at level " << level;
        }
    }
}

TEST(TerminalOutput, Bit7BlinksOrBrightensTheBackground) {
    pc::Machine m;
    PutCell(m, 1, 1, 'C', 0x97);
    ScreenWriter blinking(ColourMode::kTrueColour);
    EXPECT_NE(Draw(blinking, m).find("38;2;170;170;170;48;2;0;0;170m\x1b[5mC"), std::string::npos);
    m.blink = false;
    ScreenWriter bright(ColourMode::kTrueColour);
    EXPECT_NE(Draw(bright, m).find("38;2;170;170;170;48;2;85;85;255mC"), std::string::npos);
    // Blinking switched off later repaints with the bright background and no blink.
    m.blink = true;
    Draw(blinking, m);
    m.blink = false;
    const std::string off = Draw(blinking, m);
    EXPECT_NE(off.find("48;2;85;85;255;25mC"), std::string::npos) << off;
    EXPECT_EQ(off.find(";5m"), std::string::npos) << off;
}

TEST(TerminalOutput, TheCursorFollowsTheBiosCursor) {
    pc::Machine m;
    ScreenWriter writer(ColourMode::kTrueColour);
    m.bios.SetCursor(9, 4);
    const std::string shown = Draw(writer, m);
    testing_support::TerminalScreen screen;
    screen.Feed(shown);
    EXPECT_TRUE(screen.cursor_visible());
    EXPECT_EQ(screen.column(), 9);
    EXPECT_EQ(screen.row(), 4);
    EXPECT_EQ(shown.substr(shown.size() - 14), "\x1b[?25h\x1b[?2026l");
    m.bios.SetWord(pc::BiosData::kCursorShape, 0x2607);
    const std::string hidden = Draw(writer, m);
    EXPECT_NE(hidden.find("\x1b[?25l"), std::string::npos);
    EXPECT_EQ(hidden.find("\x1b[?25h"), std::string::npos);
}

// Every byte of the page, in every colour, reaches the terminal as a printable glyph.
TEST(TerminalOutput, NoPageByteActsOnTheTerminal) {
    pc::Machine m;
    for (int i = 0; i < pc::kCells; ++i) {
        m.page[2 * i] = static_cast<std::uint8_t>(i);
        m.page[2 * i + 1] = static_cast<std::uint8_t>(i * 7);
    }
    for (ColourMode mode : {ColourMode::kTrueColour, ColourMode::k256}) {
        ScreenWriter writer(mode);
        std::string out = Draw(writer, m);
        // A page byte that reached the terminal as a control would move what follows it.
        TerminalScreen screen;
        screen.Feed(out);
        EXPECT_EQ(Differences(screen, PictureOf(m), mode), "");
        ScreenWriter::Reprint(PictureOf(m), mode, 80, out);
        const std::string text = WithoutOwnSequences(out);
        std::size_t i = 0;
        while (i < text.size()) {
            const auto b = static_cast<unsigned char>(text[i]);
            if (b == '\r' || b == '\n' || b == '\b') {  // cursor moves, the reprint's line ends
                ++i;
                continue;
            }
            ASSERT_FALSE(b < 0x20 || b == 0x7F) << "control byte " << int(b) << " at " << i;
            const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
            ASSERT_GE(b, b < 0x80 ? 0 : 0xC2) << "not UTF-8 at " << i;
            if (length == 2) {  // no C1 control characters
                const int code = (b & 0x1F) << 6 | (static_cast<unsigned char>(text[i + 1]) & 0x3F);
                ASSERT_GE(code, 0xA0) << "C1 control at " << i;
            }
            i += length;
        }
    }
}

// A terminal larger than the page shows it in its middle, black all around as a monitor's
// border; the odd column or row left over goes right and below. Where erasing leaves the
// terminal's own colour (GNU screen) the border is written out.
TEST(TerminalOutput, TheTerminalsMiddleShowsThePageInABlackBorder) {
    struct Case {
        int width, height, left, top;
    };
    const Case cases[] = {
        {80, 25, 0, 0}, {81, 26, 0, 0}, {100, 30, 10, 2}, {101, 31, 10, 3}, {200, 60, 60, 17},
    };
    pc::Machine m;
    for (int i = 0; i < pc::kCells; ++i) {
        m.page[2 * i] = static_cast<std::uint8_t>('A' + i % 26);
        m.page[2 * i + 1] = static_cast<std::uint8_t>(0x1E + i % 3);
    }
    m.bios.SetCursor(79, 24);
    const Picture picture = PictureOf(m);
    for (ColourMode mode : {ColourMode::kTrueColour, ColourMode::k256}) {
        for (const bool erases : {true, false}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) +
                             (erases ? "" : ", erasing in the default colour") +
                             (mode == ColourMode::k256 ? ", 256 colours" : ""));
                ScreenWriter writer(mode, true, erases);
                writer.Fit(c.width, c.height);
                testing_support::TerminalScreen screen(erases, c.width, c.height);
                screen.Scramble();
                std::string out;
                writer.Frame(picture, out);
                screen.Feed(out);
                EXPECT_EQ(testing_support::Differences(screen, picture, mode, c.left, c.top), "");
                int border = 0;
                for (int row = 0; row < c.height; ++row) {
                    for (int column = 0; column < c.width; ++column) {
                        if (column >= c.left && column < c.left + pc::kColumns && row >= c.top &&
                            row < c.top + pc::kRows)
                            continue;
                        const auto& cell = screen.At(column, row);
                        if (cell.glyph != U' ' || cell.back != Rgb8{}) ++border;
                    }
                }
                EXPECT_EQ(border, 0) << "cells around the page that are not black";
            }
        }
    }
}

// Resized, the terminal gets the whole page again at its new place.
TEST(TerminalOutput, APageMovedByAResizeIsDrawnWhole) {
    pc::Machine m;
    m.page[pc::CellOffset(1, 1)] = 'Q';
    m.page[pc::CellOffset(80, 25)] = 'Z';
    ScreenWriter writer(ColourMode::kTrueColour);
    writer.Fit(90, 27);
    Draw(writer, m);
    EXPECT_EQ(Draw(writer, m), "");
    writer.Fit(120, 40);
    testing_support::TerminalScreen screen(true, 120, 40);
    screen.Scramble();
    screen.Feed(Draw(writer, m));
    EXPECT_EQ(testing_support::Differences(screen, PictureOf(m), ColourMode::kTrueColour, 20, 7),
              "");
    EXPECT_EQ(screen.At(20, 7).glyph, U'Q');
    EXPECT_EQ(screen.At(99, 31).glyph, U'Z');
}

// The console's plain text (the credits) is printed in the terminal's own colours, so that it
// reads on a light background as on a dark one; the blank rows at its end are left out.
TEST(TerminalOutput, ReprintOfPlainTextIsInTheTerminalsColours) {
    pc::Machine m;  // every cell a space, grey on black
    const char* credits = "Thanks for applying";
    for (int i = 0; credits[i]; ++i) PutCell(m, 3 + i, 2, credits[i], 0x07);
    PutCell(m, 1, 4, 0xFE, 0x07);
    std::string out;
    ScreenWriter::Reprint(PictureOf(m), ColourMode::kTrueColour, 80, out);
    EXPECT_EQ(out, "\r\n  Thanks for applying\r\n\r\n■\r\n");
    std::string narrow;
    ScreenWriter::Reprint(PictureOf(m), ColourMode::kTrueColour, 6, narrow);
    EXPECT_EQ(narrow, "\r\n  Than\r\n\r\n■\r\n");
}

// Any other page is a picture: printed as the block it is, every cell in its own colours, its
// black included, so it neither fades into a light background nor loses its shape.
TEST(TerminalOutput, ReprintOfAPictureIsABlockOfItsOwnColours) {
    pc::Machine m;
    const char* credits = "Thanks for applying";
    for (int i = 0; credits[i]; ++i) PutCell(m, 1 + i, 2, credits[i], 0x0E);
    PutCell(m, 70, 4, 0x20, 0x40);  // a red cell with nothing on it still shows
    std::string out;
    ScreenWriter::Reprint(PictureOf(m), ColourMode::kTrueColour, 80, out);
    EXPECT_EQ(out.rfind("\x1b[38;2;170;170;170;48;2;0;0;0m", 0), 0u) << out;
    EXPECT_NE(out.find("\r\n\x1b[38;2;255;255;85;48;2;0;0;0mThanks for applying\x1b[38;2;170;170;"
                       "170m "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\x1b[38;2;0;0;0;48;2;170;0;0m \x1b[38;2;170;170;170;48;2;0;0;0m"),
              std::string::npos)
        << out;
    const std::string text = WithoutOwnSequences(out);
    EXPECT_EQ(text, std::string(80, ' ') + "\r\n" + "Thanks for applying" + std::string(61, ' ') +
                        "\r\n" + std::string(80, ' ') + "\r\n" + std::string(80, ' ') + "\r\n");
    std::string narrow;
    ScreenWriter::Reprint(PictureOf(m), ColourMode::kTrueColour, 6, narrow);
    EXPECT_EQ(WithoutOwnSequences(narrow), "      \r\nThanks\r\n      \r\n      \r\n");
}

// A page that no longer shows (its colours faded to black, or text in its background's colour)
// leaves no text behind.
TEST(TerminalOutput, ReprintLeavesNoHiddenText) {
    pc::Machine m;
    const char* credits = "Thanks for applying";
    for (int i = 0; credits[i]; ++i) PutCell(m, 1 + i, 1, credits[i], 0x07);
    PutCell(m, 1, 2, 'X', 0x44);  // red on red
    std::string out;
    ScreenWriter::Reprint(PictureOf(m), ColourMode::kTrueColour, 80, out);
    EXPECT_EQ(WithoutOwnSequences(out), "Thanks for applying" + std::string(61, ' ') + "\r\n" +
                                            std::string(80, ' ') + "\r\n");
    EXPECT_NE(out.find("\r\n\x1b[38;2;170;0;0;48;2;170;0;0m \x1b[38;2;170;170;170;48;2;0;0;0m"),
              std::string::npos);
    m.dac.fill({});  // faded out
    std::string faded;
    ScreenWriter::Reprint(PictureOf(m), ColourMode::kTrueColour, 80, faded);
    EXPECT_EQ(faded, "");
}

TEST(TerminalOutput, NoticeWhenTooSmallThenAWholeRedraw) {
    pc::Machine m;
    ScreenWriter writer(ColourMode::kTrueColour);
    Draw(writer, m);
    std::string notice;
    writer.TooSmallNotice(60, 20, 1, notice);
    EXPECT_NE(notice.find("80 x 25"), std::string::npos);
    EXPECT_EQ(notice.find("tmux"), std::string::npos) << "more than a status line short";
    TerminalScreen screen;
    screen.Feed(notice + Draw(writer, m));
    EXPECT_EQ(Differences(screen, PictureOf(m), ColourMode::kTrueColour), "");
}

// Inside tmux, a window of the right size gives a pane short by the rows of tmux's status line;
// the notice says so where those rows are what the pane lacks.
TEST(TerminalOutput, TheNoticeNamesTmuxsStatusLineWhereItIsWhy) {
    struct Case {
        int width, height, status_rows;
        const char* says;  // nullptr: nothing of tmux
    };
    const Case cases[] = {
        {80, 24, 1, "tmux's status line takes a row of it (tmux set status off),"},
        {80, 23, 2, "tmux's status line takes rows of it (tmux set status off),"},
        {80, 24, 0, nullptr},
        {80, 23, 1, nullptr},
        {79, 25, 1, nullptr},
    };
    for (const Case& c : cases) {
        ScreenWriter writer(ColourMode::kTrueColour);
        std::string notice;
        writer.TooSmallNotice(c.width, c.height, c.status_rows, notice);
        EXPECT_NE(notice.find("Ctrl+C"), std::string::npos);
        if (c.says)
            EXPECT_NE(notice.find(c.says), std::string::npos) << notice;
        else
            EXPECT_EQ(notice.find("tmux"), std::string::npos) << notice;
    }
    for (const auto& [answer, rows] : std::map<std::string, int>{
             {"on\n", 1}, {"off\n", 0}, {"2\n", 2}, {"", 0}, {"no server running", 0}})
        EXPECT_EQ(StatusRowsFromAnswer(answer.c_str()), rows) << answer;
}

// The multiplexer nearest the program is the terminal it talks to: named by TERM, and where GNU
// screen and tmux are both around it, the one whose process is its nearer ancestor.
TEST(TerminalOutput, TheInnermostMultiplexerIsTheTerminal) {
    using M = Multiplexer;
    struct Case {
        const char* what;
        std::map<std::string_view, std::string_view> env;
        long nearest;  // the ancestor found of those asked about
        Multiplexer want;
    };
    const std::string_view tmux = "/tmp/tmux-0/default,4100,0", sty = "3200.pts-1.box";
    const Case cases[] = {
        {"a terminal", {{"TERM", "xterm-256color"}}, 0, M::kNone},
        {"tmux", {{"TERM", "tmux-256color"}, {"TMUX", tmux}}, 0, M::kTmux},
        {"tmux by its old TERM", {{"TERM", "screen"}, {"TMUX", tmux}}, 0, M::kTmux},
        {"tmux told another TERM", {{"TERM", "xterm-256color"}, {"TMUX", tmux}}, 0, M::kTmux},
        {"GNU screen", {{"TERM", "screen.xterm-256color"}, {"STY", sty}}, 0, M::kScreen},
        {"GNU screen in tmux",
         {{"TERM", "screen"}, {"STY", sty}, {"TMUX", tmux}},
         3200,
         M::kScreen},
        {"tmux in GNU screen", {{"TERM", "screen"}, {"STY", sty}, {"TMUX", tmux}}, 4100, M::kTmux},
        {"both, neither process found (over SSH)",
         {{"TERM", "screen"}, {"STY", sty}, {"TMUX", tmux}},
         0,
         M::kScreen},
        {"tmux named, in GNU screen", {{"TERM", "tmux-256color"}, {"STY", sty}}, 0, M::kTmux},
        {"dvtm in tmux", {{"TERM", "dvtm-256color"}, {"TMUX", tmux}}, 0, M::kDvtm},
        {"a screen TERM and nothing else", {{"TERM", "screen-256color"}}, 0, M::kScreen},
    };
    for (const Case& c : cases) {
        const Environment env = [&](std::string_view name) {
            const auto it = c.env.find(name);
            return it == c.env.end() ? std::string_view() : it->second;
        };
        std::vector<long> asked;
        const auto nearest = [&](const std::vector<long>& pids) {
            asked = pids;
            return c.nearest;
        };
        EXPECT_EQ(InnermostMultiplexer(env, nearest), c.want) << c.what;
        if (c.nearest) {
            EXPECT_EQ(asked, (std::vector<long>{3200, 4100})) << c.what;
        }
    }
}

// What the writer is told of the terminal: from its terminfo entry where it has one, from what
// the terminal says of itself otherwise; a multiplexer's entry alone counts for it. The title
// is set only where a stack gives it back.
TEST(TerminalOutput, WhatTheTerminalIsToldFromItsEntryAndItsVariables) {
    const ColourMode k24 = ColourMode::kTrueColour, k256 = ColourMode::k256;
    using M = Multiplexer;
    // Entries as Debian's database has them.
    const TermCaps xterm{true, true, true, 256, false},
        xterm_direct{true, true, true, 1 << 24, true}, st{true, true, false, 256, false},
        screen{true, false, false, 256, false}, dvtm{true, false, false, 256, false},
        tmux{true, false, false, 256, false}, mlterm{true, true, true, 256, false}, none{};
    struct Case {
        const char* what;
        std::map<std::string_view, std::string_view> env;
        TermCaps entry;
        Multiplexer inner;
        TerminalTraits want;  // colours, title stack, erases in colour, repeats (asked for)
    };
    const Case cases[] = {
        {"xterm",
         {{"TERM", "xterm-256color"}, {"XTERM_VERSION", "XTerm(379)"}},
         xterm,
         M::kNone,
         {k24, true, true, true}},
        {"a terminal claiming xterm's entry: its repeats asked for",
         {{"TERM", "xterm-256color"}, {"VTE_VERSION", "7006"}},
         xterm,
         M::kNone,
         {k24, true, true, true}},
        {"xterm's entry over SSH: what the entry says",
         {{"TERM", "xterm-256color"}},
         xterm,
         M::kNone,
         {k256, false, true, true}},
        {"xterm's entry over SSH, COLORTERM passed on",
         {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}},
         xterm,
         M::kNone,
         {k24, false, true, true}},
        {"a terminal named for 24-bit colour, with an entry that says 256",
         {{"TERM", "alacritty"}},
         {true, true, true, 256, false},
         M::kNone,
         {k256, true, true, true}},
        {"the same without an entry",
         {{"TERM", "alacritty"}},
         none,
         M::kNone,
         {k24, true, true, false}},
        {"a direct-colour entry",
         {{"TERM", "xterm-direct"}},
         xterm_direct,
         M::kNone,
         {k24, false, true, true}},
        {"COLORTERM on the console",
         {{"TERM", "linux"}, {"COLORTERM", "24bit"}},
         {true, true, false, 8, false},
         M::kNone,
         {k24, false, true, false}},
        {"st", {{"TERM", "st-256color"}}, st, M::kNone, {k24, false, true, false}},
        {"mlterm: its palette",
         {{"TERM", "mlterm-256color"}, {"MLTERM", "3.9.3"}},
         mlterm,
         M::kNone,
         {k256, true, true, true}},
        {"mlterm claiming xterm",
         {{"TERM", "xterm"}, {"MLTERM", "3.9.3"}},
         xterm,
         M::kNone,
         {k256, true, true, true}},
        {"Apple's Terminal",
         {{"TERM", "xterm-256color"}, {"TERM_PROGRAM", "Apple_Terminal"}},
         xterm,
         M::kNone,
         {k256, false, true, true}},
        {"konsole, no entry",
         {{"TERM", "vt220"}, {"KONSOLE_VERSION", "221203"}},
         none,
         M::kNone,
         {k24, true, true, false}},
        {"rxvt",
         {{"TERM", "rxvt-unicode-256color"}, {"COLORTERM", "rxvt-xpm"}},
         {true, true, false, 256, false},
         M::kNone,
         {k256, false, true, false}},
        {"nothing known", {}, none, M::kNone, {k256, false, true, false}},
        {"tmux",
         {{"TERM", "tmux-256color"}, {"TMUX", "/tmp/t,1,0"}},
         tmux,
         M::kTmux,
         {k24, true, true, false}},
        {"GNU screen in tmux in VTE: screen's entry alone",
         {{"TERM", "screen.xterm-256color"},
          {"TMUX", "/tmp/t,1,0"},
          {"COLORTERM", "truecolor"},
          {"VTE_VERSION", "7006"}},
         screen,
         M::kScreen,
         {k256, false, false, false}},
        {"GNU screen, no entry",
         {{"TERM", "screen.odd"}},
         none,
         M::kScreen,
         {k256, false, false, false}},
        {"dvtm in tmux in xterm",
         {{"TERM", "dvtm-256color"},
          {"TMUX", "/tmp/t,1,0"},
          {"XTERM_VERSION", "XTerm(379)"},
          {"COLORTERM", "truecolor"}},
         dvtm,
         M::kDvtm,
         {k256, false, false, false}},
    };
    for (const Case& c : cases) {
        const Environment env = [&](std::string_view name) {
            const auto it = c.env.find(name);
            return it == c.env.end() ? std::string_view() : it->second;
        };
        const TerminalTraits got = DetectTerminal(env, c.entry, c.inner);
        EXPECT_EQ(got.colours, c.want.colours) << c.what;
        EXPECT_EQ(got.title_stack, c.want.title_stack) << c.what;
        EXPECT_EQ(got.erases_in_colour, c.want.erases_in_colour) << c.what;
        EXPECT_EQ(got.repeats, c.want.repeats) << c.what;
        EXPECT_EQ(ScreenWriter::EnterSequence(got.title_stack).find("\x1b]0;") != std::string::npos,
                  c.want.title_stack)
            << c.what;
    }
}

// The entries read from the system's database, of the terminals every Debian has.
TEST(TerminalOutput, EntriesFromTheTerminfoDatabase) {
    const TermCaps xterm = ReadTermCaps("xterm-256color");
    ASSERT_TRUE(xterm.found) << "Debian's ncurses-base has xterm-256color";
    EXPECT_TRUE(xterm.erases_in_colour);
    EXPECT_TRUE(xterm.repeats);
    EXPECT_EQ(xterm.colours, 256);
    EXPECT_FALSE(xterm.direct_colour);
    const TermCaps screen = ReadTermCaps("screen");
    ASSERT_TRUE(screen.found);
    EXPECT_FALSE(screen.erases_in_colour);
    EXPECT_FALSE(screen.repeats);
    EXPECT_EQ(screen.colours, 8);
    EXPECT_FALSE(ReadTermCaps("no-such-terminal").found);
    EXPECT_FALSE(ReadTermCaps("").found);
}

// A terminal without an alternate screen (GNU screen by default, and the model here) keeps what
// the run drew: left, it shows a clean screen to the shell, and after the run only the page
// printed again, once, from the top.
TEST(TerminalOutput, WithoutAnAlternateScreenNothingIsLeftTwice) {
    pc::Machine picture;
    for (int i = 0; i < pc::kCells; ++i) PutCell(picture, 1 + i % 80, 1 + i / 80, 0xDB, 0x1E);
    pc::Machine credits;
    const std::string thanks = "Thanks for applying";
    for (std::size_t i = 0; i < thanks.size(); ++i)
        PutCell(credits, 3 + static_cast<int>(i), 1, static_cast<std::uint8_t>(thanks[i]), 0x07);
    auto rows = [](const TerminalScreen& screen) {
        std::string text;
        for (int row = 0; row < pc::kRows; ++row) {
            for (int column = 0; column < pc::kColumns; ++column)
                text += static_cast<char>(screen.At(column, row).glyph & 0x7F);
            text += '\n';
        }
        return text;
    };
    const std::string blank_row = std::string(pc::kColumns, ' ') + "\n";
    std::string blank;
    for (int row = 0; row < pc::kRows; ++row) blank += blank_row;

    ScreenWriter writer(ColourMode::kTrueColour);
    TerminalScreen screen;
    screen.Feed(ScreenWriter::EnterSequence(false) + Draw(writer, picture));
    screen.Feed(ScreenWriter::LeaveSequence(false));  // a stop
    EXPECT_EQ(rows(screen), blank);
    writer.Invalidate();
    screen.Feed(ScreenWriter::EnterSequence(false) + Draw(writer, picture) + Draw(writer, credits));
    std::string end = ScreenWriter::LeaveSequence(false);
    ScreenWriter::Reprint(PictureOf(credits), ColourMode::kTrueColour, pc::kColumns, end);
    screen.Feed(end);
    EXPECT_EQ(screen.faults(), std::vector<std::string>{});
    std::string shown = rows(screen);
    EXPECT_EQ(shown.substr(0, blank_row.size()),
              "  " + thanks + std::string(pc::kColumns - 2 - thanks.size(), ' ') + "\n");
    EXPECT_EQ(shown.substr(blank_row.size()), blank.substr(blank_row.size())) << shown;
}

// No SGR sequence holds more parameters than every terminal takes: the longest pen changes the
// writer makes, and a page of every change through the model, which takes no more than mlterm.
TEST(TerminalOutput, NoColourSequenceIsTooLongForATerminal) {
    struct Case {
        const char* what;
        Pen from, to;
        ColourMode mode;
        const char* sequences;
    };
    const std::uint32_t red = 0xAA0000, blue = 0x0000AA;
    const Pen unknown{};
    const Case cases[] = {
        {"reset and two colours",
         unknown,
         {red, blue, false},
         ColourMode::kTrueColour,
         "\x1b[0;38;2;170;0;0m\x1b[48;2;0;0;170m"},
        {"reset, two colours and blinking",
         unknown,
         {red, blue, true},
         ColourMode::kTrueColour,
         "\x1b[0;38;2;170;0;0m\x1b[48;2;0;0;170;5m"},
        {"two colours",
         {blue, red, false},
         {red, blue, false},
         ColourMode::kTrueColour,
         "\x1b[38;2;170;0;0;48;2;0;0;170m"},
        {"two colours and blinking",
         {blue, red, true},
         {red, blue, false},
         ColourMode::kTrueColour,
         "\x1b[38;2;170;0;0;48;2;0;0;170m\x1b[25m"},
        {"a colour by its index beside one in 24 bits",
         unknown,
         {kPaletteCode | 196, blue, true},
         ColourMode::kTrueColour,
         "\x1b[0;38;5;196;48;2;0;0;170;5m"},
        {"all in 256 colours",
         unknown,
         {196, 19, true},
         ColourMode::k256,
         "\x1b[0;38;5;196;48;5;19;5m"},
    };
    for (const Case& c : cases) {
        std::string out;
        AppendPenChange(out, c.from, c.to, c.mode);
        EXPECT_EQ(out, c.sequences) << c.what;
    }

    pc::Machine m;
    for (int i = 0; i < pc::kCells; ++i)
        PutCell(m, 1 + i % 80, 1 + i / 80, static_cast<std::uint8_t>('A' + i % 26),
                static_cast<std::uint8_t>(i * 7));
    for (int c = 0; c < 64; ++c)
        m.dac[c] = {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(63 - c),
                    static_cast<std::uint8_t>(c * 5 % 64)};
    for (const ColourMode mode : {ColourMode::kTrueColour, ColourMode::k256}) {
        ScreenWriter writer(mode);
        TerminalScreen screen;
        std::string out = Draw(writer, m);
        m.blink = !m.blink;
        out += Draw(writer, m);
        out += ScreenWriter::LeaveSequence(false);
        ScreenWriter::Reprint(PictureOf(m), mode, pc::kColumns, out);
        screen.Feed(out);
        EXPECT_EQ(screen.faults(), std::vector<std::string>{});
    }
}

// What does not show is not sent: the foreground of spaces, and of text in its own background's
// colour. Under the cursor it is, since a terminal may draw the cursor in it.
TEST(TerminalOutput, ColoursThatDoNotShowAreNotSent) {
    pc::Machine m;                                       // spaces, grey on black
    m.bios.SetWord(pc::BiosData::kCursorShape, 0x2607);  // hidden
    for (int column = 1; column <= 80; ++column) PutCell(m, column, 3, 'h', 0x44);  // red on red
    ScreenWriter writer(ColourMode::kTrueColour);
    TerminalScreen screen;
    screen.Feed(Draw(writer, m));
    m.dac[pc::kTextColourEntry[7]] = {10, 20, 30};  // the grey of every space
    EXPECT_EQ(Draw(writer, m), "");
    for (int column = 1; column <= 80; ++column) PutCell(m, column, 3, 'i', 0x44);
    EXPECT_EQ(Draw(writer, m), "");
    m.bios.SetWord(pc::BiosData::kCursorShape, pc::kDefaultCursorShape);
    m.bios.SetCursor(4, 9);
    const std::string cursor = Draw(writer, m);
    screen.Feed(cursor);
    EXPECT_EQ(Differences(screen, PictureOf(m), ColourMode::kTrueColour), "");
    EXPECT_NE(cursor.find("38;2;40;81;121"), std::string::npos) << cursor;
}

// In 24-bit colour a colour that the 256-colour palette holds exactly is named by its index,
// which is shorter; any other colour in full, as the palette's nearest is not the same.
TEST(TerminalOutput, PaletteIndexOnlyForTheExactColour) {
    const struct {
        pc::Rgb6 colour;
        const char* named;
    } cases[] = {
        {{0, 0, 0}, "48;5;16m"},   {{63, 63, 63}, "48;5;231m"},   {{2, 2, 2}, "48;5;232m"},
        {{0, 53, 63}, "48;5;45m"}, {{0, 0, 42}, "48;2;0;0;170m"}, {{3, 3, 3}, "48;2;12;12;12m"},
    };
    for (const auto& c : cases) {
        pc::Machine m;
        PutCell(m, 1, 1, 'x', 0x17);
        m.dac[pc::kTextColourEntry[1]] = c.colour;
        ScreenWriter writer(ColourMode::kTrueColour);
        EXPECT_NE(Draw(writer, m).find(c.named), std::string::npos) << c.named;
    }
}

// Blanks are erased only where erasing leaves the background colour; a terminal that erases
// in its default colour gets them written.
TEST(TerminalOutput, BlanksErasedOnlyWhereTheTerminalErasesInColour) {
    pc::Machine m;
    for (int column = 1; column <= 80; ++column) PutCell(m, column, 5, ' ', 0x10);  // blue
    PutCell(m, 40, 5, '*', 0x1F);
    for (bool erases : {true, false}) {
        ScreenWriter writer(ColourMode::kTrueColour, true, erases);
        TerminalScreen screen(erases);
        const std::string out = Draw(writer, m);
        screen.Feed(out);
        EXPECT_EQ(Differences(screen, PictureOf(m), ColourMode::kTrueColour), "") << erases;
        EXPECT_EQ(out.find('X') != std::string::npos, erases) << out;
        if (erases) {
            EXPECT_LT(out.size(), 500u);
        }
    }
    // The fault that shows what is at stake: erasing on such a terminal leaves its own colour.
    ScreenWriter erasing(ColourMode::kTrueColour);
    TerminalScreen screen(false);
    screen.Feed(Draw(erasing, m));
    EXPECT_NE(Differences(screen, PictureOf(m), ColourMode::kTrueColour), "");
}

// A run of one glyph is sent once and repeated where the terminal repeats (REP), the rest of the
// row as before; where it does not, every glyph is written. Two in a row are cheaper written.
TEST(TerminalOutput, ARunOfOneGlyphIsRepeatedWhereTheTerminalRepeats) {
    pc::Machine m;
    m.bios.SetWord(pc::BiosData::kCursorShape, 0x2607);
    for (int column = 11; column <= 40; ++column) PutCell(m, column, 7, 0xDB, 0x1E);  // blocks
    PutCell(m, 41, 7, 'x', 0x1E);
    PutCell(m, 50, 7, 0xDB, 0x1E);
    PutCell(m, 51, 7, 0xDB, 0x1E);
    std::size_t sizes[2];
    for (bool repeats : {false, true}) {
        ScreenWriter writer(ColourMode::kTrueColour, true, true, repeats);
        TerminalScreen screen;
        screen.TakeRepeats(repeats);
        const std::string out = Draw(writer, m);
        screen.Feed(out);
        EXPECT_EQ(Differences(screen, PictureOf(m), ColourMode::kTrueColour), "") << repeats;
        EXPECT_EQ(out.find("\x1b[29b") != std::string::npos, repeats) << out;
        EXPECT_EQ(out.find("\x1b[b"), std::string::npos) << "one repeat is no shorter";
        sizes[repeats] = out.size();
    }
    EXPECT_LT(sizes[1] + 80, sizes[0]);
}

// The cursor is taken by the shortest way: along the row, back a few columns, back to a column,
// down, to the start of the next line, or to an address.
TEST(TerminalOutput, TheCursorTakesTheShortestWay) {
    pc::Machine m;
    m.bios.SetWord(pc::BiosData::kCursorShape, 0x2607);  // hidden
    ScreenWriter writer(ColourMode::kTrueColour);
    Draw(writer, m);
    const struct {
        int column, row;  // from 1, the cell written; the cursor was after the last one
        std::string_view move;
    } steps[] = {
        {10, 3, "\x1b[3;10H"}, {20, 3, "\x1b[9C"}, {18, 3, "\b\b\b"}, {5, 3, "\x1b[5G"},
        {6, 4, "\n"},          {1, 5, "\r\n"},     {1, 1, "\x1b[H"},
    };
    for (const auto& s : steps) {
        PutCell(m, s.column, s.row, '+', 0x0F);
        const std::string out = Draw(writer, m);
        const std::string_view body = std::string_view(out).substr(kSyncLength);
        EXPECT_EQ(body.substr(0, s.move.size()), s.move) << s.column << "," << s.row;
    }
}

// Between two changes in a row, a few unchanged cells are written again (cheaper than a move),
// many are crossed.
TEST(TerminalOutput, AShortGapIsWrittenAgainALongOneCrossed) {
    const struct {
        int second;  // column of the second change; the first is at 10
        const char* text;
    } cases[] = {{12, "XlZ"}, {13, "XlmZ"}, {30, "XZ"}};
    for (const auto& c : cases) {
        pc::Machine m;
        for (int column = 1; column <= 80; ++column) PutCell(m, column, 7, 'a' + column % 26, 0x1E);
        ScreenWriter writer(ColourMode::kTrueColour);
        TerminalScreen screen;
        screen.Feed(Draw(writer, m));
        PutCell(m, 10, 7, 'X', 0x1E);
        PutCell(m, c.second, 7, 'Z', 0x1E);
        const std::string out = Draw(writer, m);
        screen.Feed(out);
        EXPECT_EQ(Glyphs(out), c.text);
        EXPECT_EQ(Differences(screen, PictureOf(m), ColourMode::kTrueColour), "") << c.text;
    }
}

}  // namespace
