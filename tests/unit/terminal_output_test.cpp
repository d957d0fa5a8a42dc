#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "pc/machine.h"
#include "pc/terminal/screen_writer.h"

namespace {

using namespace pc::terminal;

// The bytes left once every escape sequence the writer uses is taken out.
std::string WithoutOwnSequences(const std::string& out) {
    static const std::regex own("\x1b\\[(\\?(1049|7|25|2004|2026)[hl]|[0-9;]*[mHJ])");
    return std::regex_replace(out, own, "");
}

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
        const std::string first = Draw(writer, m);
        EXPECT_GT(first.size(), 2000u);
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
    EXPECT_EQ(WithoutOwnSequences(faded), "A");
    // A flash of the black entry repaints the whole page.
    m.dac[0] = {63, 63, 63};
    const std::string flash = Draw(writer, m);
    EXPECT_EQ(WithoutOwnSequences(flash).size(), 1999u);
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

TEST(TerminalOutput, Bit7BlinksOrBrightensTheBackground) {
    pc::Machine m;
    PutCell(m, 1, 1, 'C', 0x97);
    ScreenWriter blinking(ColourMode::kTrueColour);
    EXPECT_NE(Draw(blinking, m).find("38;2;170;170;170;48;2;0;0;170;5mC"), std::string::npos);
    m.blink = false;
    ScreenWriter bright(ColourMode::kTrueColour);
    EXPECT_NE(Draw(bright, m).find("38;2;170;170;170;48;2;85;85;255mC"), std::string::npos);
    // Blinking switched off later repaints with the bright background and no blink.
    m.blink = true;
    Draw(blinking, m);
    m.blink = false;
    const std::string off = Draw(blinking, m);
    EXPECT_NE(off.find("48;2;85;85;255mC"), std::string::npos) << off;
    EXPECT_EQ(off.find(";5m"), std::string::npos) << off;
}

TEST(TerminalOutput, TheCursorFollowsTheBiosCursor) {
    pc::Machine m;
    ScreenWriter writer(ColourMode::kTrueColour);
    m.bios.SetCursor(9, 4);
    const std::string shown = Draw(writer, m);
    EXPECT_EQ(shown.substr(shown.size() - 21), "\x1b[5;10H\x1b[?25h\x1b[?2026l");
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
        ScreenWriter::Reprint(PictureOf(m), mode, 80, out);
        const std::string text = WithoutOwnSequences(out);
        std::size_t i = 0;
        while (i < text.size()) {
            const auto b = static_cast<unsigned char>(text[i]);
            if (b == '\r' || b == '\n') {  // the reprint's line ends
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

TEST(TerminalOutput, ReprintKeepsTheNonBlankTopRows) {
    pc::Machine m;  // every cell a space, grey on black
    const char* credits = "Thanks for applying";
    for (int i = 0; credits[i]; ++i) PutCell(m, 1 + i, 2, credits[i], 0x0E);
    PutCell(m, 70, 4, 0x20, 0x40);  // a red cell with nothing on it still shows
    std::string out;
    ScreenWriter::Reprint(PictureOf(m), ColourMode::kTrueColour, 80, out);
    EXPECT_EQ(out,
              "\r\n"
              "\x1b[0;38;2;255;255;85mThanks for applying\x1b[0m\r\n"
              "\r\n"
              "\x1b[0;38;2;170;170;170m                                                            "
              "         "
              "\x1b[0;38;2;0;0;0;48;2;170;0;0m \x1b[0m\r\n");
    std::string narrow;
    ScreenWriter::Reprint(PictureOf(m), ColourMode::kTrueColour, 6, narrow);
    EXPECT_EQ(WithoutOwnSequences(narrow), "\r\nThanks\r\n\r\n      \r\n");
}

// A page that no longer shows (its colours faded to black, or text in its background's colour)
// leaves no text behind.
TEST(TerminalOutput, ReprintLeavesNoHiddenText) {
    pc::Machine m;
    const char* credits = "Thanks for applying";
    for (int i = 0; credits[i]; ++i) PutCell(m, 1 + i, 1, credits[i], 0x0E);
    PutCell(m, 1, 2, 'X', 0x44);  // red on red
    std::string out;
    ScreenWriter::Reprint(PictureOf(m), ColourMode::kTrueColour, 80, out);
    EXPECT_EQ(out,
              "\x1b[0;38;2;255;255;85mThanks for applying\x1b[0m\r\n"
              "\x1b[0;38;2;170;0;0;48;2;170;0;0m \x1b[0m\r\n");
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
    writer.TooSmallNotice(60, 20, notice);
    EXPECT_NE(notice.find("80 x 25"), std::string::npos);
    EXPECT_GT(WithoutOwnSequences(Draw(writer, m)).size(), 1999u);
}

TEST(TerminalOutput, ColourModeFromTheEnvironment) {
    struct Case {
        const char *term, *colorterm;
        bool tmux;
        ColourMode mode;
    };
    const Case cases[] = {
        {"xterm-256color", "truecolor", false, ColourMode::kTrueColour},
        {"linux", "24bit", false, ColourMode::kTrueColour},
        {"xterm-direct", "", false, ColourMode::kTrueColour},
        {"screen-256color", "", true, ColourMode::kTrueColour},
        {"screen-256color", "", false, ColourMode::k256},
        {"xterm-256color", "", false, ColourMode::kTrueColour},
        {"linux", "", false, ColourMode::k256},
        {"vt100", "", false, ColourMode::k256},
        {"", "", false, ColourMode::k256},
        {"rxvt-unicode-256color", "", false, ColourMode::k256},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectColourMode(c.term, c.colorterm, c.tmux), c.mode)
            << c.term << " / " << c.colorterm << " / " << c.tmux;
}

}  // namespace
