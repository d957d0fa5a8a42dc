// The door's drawing as a caller's ANSI-BBS client decodes it: whole runs frame by frame, the
// sequences allowed, the colours at full level and faded, and the cells a client could scroll
// or act on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/assets.h"
#include "bbs_screen_model.h"
#include "harness.h"
#include "pc/bios_keys.h"
#include "pc/cp437.h"
#include "pc/door/bbs_writer.h"
#include "pc/door/cterm.h"
#include "temp_folder.h"

using namespace testing_support;
using pc::door::BbsWriter;
using pc::door::NearestStandardColour;
using pc::line::PictureOf;
using pc::line::Widen;

namespace {

pc::Machine MachineShowing(const pc::headless::Frame& f) {
    pc::Machine m;
    m.font = f.font;
    m.page = f.page;
    m.dac = f.dac;
    m.blink = f.blink;
    m.bios.SetCursor(f.cursor_column, f.cursor_row);
    m.bios.SetWord(pc::BiosData::kCursorShape, f.cursor_shape);
    return m;
}

// What the caller must see of a cell: at the mode set's colours the attribute's own colours,
// otherwise the standard colours nearest to the colour table's.
struct Expected {
    std::uint8_t character, fore, back;
    bool blink, blank;
};
Expected ExpectedCell(const pc::Machine& m, int i, bool any_blink) {
    const std::uint8_t c = m.page[2 * i], attr = m.page[2 * i + 1];
    std::uint8_t back = pc::Background(attr);
    if (pc::AttrBit7(attr) && !m.blink) back |= 8;
    Expected e{c, pc::Foreground(attr), back, pc::AttrBit7(attr) && m.blink, false};
    if (m.dac != pc::DefaultColourTable()) {
        e.fore = NearestStandardColour(Widen(m.TextColour(e.fore)));
        e.back = NearestStandardColour(Widen(m.TextColour(back)));
    }
    // While anything blinks, bit 7 blinks everywhere and backgrounds are the dark eight.
    if (any_blink) e.back &= 7;
    e.blank = c == 0x00 || c == 0x20 || c == 0xFF || e.fore == e.back;
    return e;
}

BbsScreenModel::Rgb rgb_of(const pc::line::Rgb8& c) {
    return {c.red, c.green, c.blue};
}

std::string CellName(int i) {
    return "cell (" + std::to_string(i % 80 + 1) + ", " + std::to_string(i / 80 + 1) + ")";
}

// A page of nothing but grey text on black (the credits) reads in the caller's own colours.
bool PlainText(const pc::Machine& m, bool any_blink) {
    bool text = false;
    for (int i = 0; i < pc::kCells; ++i) {
        const Expected e = ExpectedCell(m, i, any_blink);
        if (e.back != 0 || (!e.blank && (e.fore != 7 || e.blink))) return false;
        text = text || !e.blank;
    }
    return text;
}

// Feeds every frame of a run through the writer into the client and compares the screens; with
// `utf8`, a client that takes UTF-8 gets the page's own glyphs. The client is a terminal whose
// own colours are not black and grey (a light theme): every black cell of a picture must be
// sent as black, and only plain text is left in the terminal's colours.
void CheckEveryFrame(const pc::headless::HeadlessHost& host, bool utf8) {
    BbsWriter writer;
    BbsScreenModel client = BbsScreenModel::Terminal(utf8);
    if (utf8) writer.UseUtf8();
    std::string enter(BbsWriter::EnterSequence());
    client.Feed(enter);
    ASSERT_FALSE(host.frames().empty());
    for (std::size_t n = 0; n < host.frames().size(); ++n) {
        const pc::Machine m = MachineShowing(host.frames()[n]);
        const pc::line::Picture picture = PictureOf(m);
        std::string out;
        writer.Frame(picture, out);
        client.Feed(out);
        ASSERT_FALSE(client.in_sequence()) << "frame " << n << " ends inside a sequence";
        ASSERT_FALSE(client.scrolled()) << "frame " << n << " scrolled the screen";
        bool any_blink = false;
        for (const auto& look : picture.cells) any_blink = any_blink || look.blink;
        const bool plain = PlainText(m, any_blink);
        for (int i = 0; i < pc::kCells; ++i) {
            Expected e = ExpectedCell(m, i, any_blink);
            if (plain) e.fore = e.back = BbsScreenModel::kOwn;
            const auto& got = client.At(i % 80, i / 80);
            ASSERT_EQ(got.back, e.back) << "frame " << n << ", " << CellName(i);
            if (e.blank) {
                ASSERT_EQ(got.character == ' ' || got.fore == got.back, true)
                    << "frame " << n << ", " << CellName(i);
                continue;
            }
            if (utf8)
                ASSERT_EQ(got.glyph, pc::Cp437ToUnicode(pc::door::Utf8Glyph(e.character)))
                    << "frame " << n << ", " << CellName(i);
            else
                ASSERT_EQ(got.character, pc::door::SentGlyph(e.character))
                    << "frame " << n << ", " << CellName(i);
            ASSERT_EQ(got.fore, e.fore) << "frame " << n << ", " << CellName(i);
            ASSERT_EQ(got.blink, e.blink) << "frame " << n << ", " << CellName(i);
        }
        ASSERT_EQ(client.cursor_visible(), picture.cursor_visible) << "frame " << n;
        if (picture.cursor_visible) {
            ASSERT_EQ(client.column(), picture.cursor_column) << "frame " << n;
            ASSERT_EQ(client.row(), picture.cursor_row) << "frame " << n;
        }
    }
}

// The same for a CTerm client: the colour table's own colours through a redefined palette,
// the program's font loaded and selected while the machine has it, both given back at the end.
// `font_slot`: the first free slot the client reported.
void CheckEveryFrameOnCterm(const pc::headless::HeadlessHost& host, bool effects, int font_slot) {
    BbsWriter writer;
    writer.UseCterm(font_slot);
    BbsScreenModel client(true, font_slot);
    client.Feed(BbsWriter::EnterSequence());
    // The program's font as the client gets it: the left arrow in the spare cell 1Ch too.
    std::string custom(assets::CustomFont().begin(), assets::CustomFont().end());
    custom.replace(0x1C * pc::kGlyphRows, pc::kGlyphRows, custom, 0x1B * pc::kGlyphRows,
                   pc::kGlyphRows);
    bool font_seen = false, palette_seen = false;
    for (std::size_t n = 0; n < host.frames().size(); ++n) {
        const pc::headless::Frame& f = host.frames()[n];
        const pc::Machine m = MachineShowing(f);
        const pc::line::Picture picture = PictureOf(m);
        pc::door::CtermExtras extras;
        for (std::uint8_t c = 0; c < 16; ++c) extras.colours[c] = Widen(m.TextColour(c));
        extras.page = &m.page;
        extras.blink = m.blink;
        if (pc::headless::HasOwnFont(f)) extras.font = &m.font;
        std::string out;
        writer.Frame(picture, out, &extras);
        client.Feed(out);
        ASSERT_FALSE(client.in_sequence()) << "frame " << n;
        ASSERT_FALSE(client.scrolled()) << "frame " << n;
        ASSERT_EQ(client.font(), pc::headless::HasOwnFont(f) ? custom : "") << "frame " << n;
        font_seen = font_seen || pc::headless::HasOwnFont(f);
        palette_seen = palette_seen || m.dac != pc::DefaultColourTable();
        const auto rgb = [](const pc::line::Rgb8& c) {
            return BbsScreenModel::Rgb{c.red, c.green, c.blue};
        };
        for (int i = 0; i < pc::kCells; ++i) {
            const auto& look = picture.cells[i];
            const auto& got = client.At(i % 80, i / 80);
            ASSERT_EQ(client.Shown(got.back), rgb(look.back))
                << "frame " << n << ", " << CellName(i);
            const std::uint8_t c = pc::headless::HasOwnFont(f) && look.character == 0x1B
                                       ? 0x1C
                                       : pc::door::SentGlyph(look.character);
            if (c == ' ' || look.fore == look.back) continue;
            ASSERT_EQ(got.character, c) << "frame " << n << ", " << CellName(i);
            ASSERT_EQ(client.Shown(got.fore), rgb(look.fore))
                << "frame " << n << ", " << CellName(i);
        }
    }
    // NOVGA: neither the font nor a palette effect, so nothing of the extensions either.
    EXPECT_EQ(font_seen, effects);
    EXPECT_EQ(palette_seen, effects);
    client.Feed(writer.Leave());
    EXPECT_EQ(client.font(), "");
    for (std::uint8_t c = 0; c < 16; ++c)
        EXPECT_EQ(client.Shown(c), rgb_of(pc::door::StandardColours()[c])) << int(c);
}

struct DoorRun {
    TempFolder folder;
    Harness h{kNoAdLib};
    void Type(std::string_view text) {
        for (unsigned char c : text)
            h.host.Press(c == '\r'  ? pc::keys::kEnter
                         : c < 0x80 ? pc::keys::CharacterKey(c)
                                    : pc::KeyWord(c, 0));
    }
};

// Answers that hold every byte a client could take for the start of a command: CSI (9Bh) and
// OSC (9Dh) as C1 bytes, the telnet escape FFh, and the other C1 bytes; the page shows them in
// the input field and in the form's lines.
const std::string kHostileAnswers = std::string(
                                        "\x9B"
                                        "2J\x9D"
                                        "0;x\x9C\xFF\xFF\xFB\x01\r") +
                                    "\x80\x85\x8D\x8E\x8F\x90\x9A\x9F[6n\r" + "ab\r" +
                                    std::string(25, '\r');

TEST(DoorWriter, AWholeRunDecodesToThePageAtEveryFrame) {
    for (const bool novga : {false, true}) {
        SCOPED_TRACE(novga ? "NOVGA" : "VGA");
        DoorRun run;
        run.h.host.Press(pc::keys::kEnter);
        run.h.host.Press(pc::keys::kEnter);  // the menu's first item: a coder
        run.Type(kHostileAnswers);
        EXPECT_EQ(run.h.Run(novga ? std::vector<std::string>{"NOVGA"} : std::vector<std::string>{}),
                  0);
        for (const bool utf8 : {false, true}) CheckEveryFrame(run.h.host, utf8);
        // SyncTERM's first free slot, and the one of CTerm's first versions with fonts.
        for (const int slot : {46, pc::door::kFallbackFontSlot})
            CheckEveryFrameOnCterm(run.h.host, !novga, slot);
    }
}

// The cell that carries the left arrow in the program's font on CTerm is one no picture of the
// program has, nor any typed answer (nothing below 20h is typed), so nothing else shows as it.
TEST(DoorWriter, TheArrowsSpareCellIsOnNoPicture) {
    for (const auto& picture :
         {assets::IntroScreen1(), assets::IntroScreen2(), assets::IntroScreen3(),
          assets::IntroScreen4(), assets::MenuScreen(), assets::FormScreen(), assets::ExitScreen(),
          assets::PromptFrames()})
        for (std::size_t i = 0; i < picture.size(); i += 2) ASSERT_NE(picture[i], 0x1C) << i / 2;
    // The menu has the arrow the cell stands in for.
    const auto menu = assets::MenuScreen();
    bool arrow = false;
    for (std::size_t i = 0; i < menu.size(); i += 2) arrow = arrow || menu[i] == 0x1B;
    EXPECT_TRUE(arrow);
}

TEST(DoorWriter, StandardColoursAreNearestToTheColourTable) {
    const pc::ColourTable table = pc::DefaultColourTable();
    for (std::uint8_t c = 0; c < 16; ++c)
        EXPECT_EQ(NearestStandardColour(Widen(table[pc::kTextColourEntry[c]])), c) << int(c);
    struct Case {
        pc::Rgb6 colour;
        std::uint8_t nearest;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0},   {{5, 5, 5}, 0},    {{63, 63, 63}, 15}, {{60, 20, 20}, 12},
        {{42, 21, 0}, 6}, {{30, 30, 30}, 8}, {{0, 0, 30}, 1},    {{21, 63, 63}, 11},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearestStandardColour(Widen(c.colour)), c.nearest)
            << int(c.colour.red) << "," << int(c.colour.green) << "," << int(c.colour.blue);
}

// One cell changed on a known screen: what goes out for it.
TEST(DoorWriter, ControlRangeGlyphsAndTheLastCell) {
    struct Case {
        int column, row;  // from 0
        std::uint8_t character;
        std::uint8_t shown;  // what the client's cell holds afterwards
    };
    const Case cases[] = {
        {10, 3, 0x04, 0x04},  // ♦: a glyph on the client's screen, not a control
        {10, 3, 0x18, 0x18},  // ↑
        {10, 3, 0x1A, 0x1A},  // →
        {10, 3, 0x1B, 0x11},  // ← would start a sequence: ◄ in its place
        {10, 3, 0x0D, 0x0E},  // ♪ would return the carriage: ♫
        {10, 3, 0x0A, 0xDB},  // ◙ would feed a line
        {10, 3, 0x08, 0xDB},  // ◘ would step back
        {10, 3, 0x07, 0xF9},  // • would ring
        {10, 3, 0x00, ' '},  {79, 24, 'X', 'X'},  // the last cell of the screen: no scroll
        {79, 10, 'Y', 'Y'},  // the last column of a row: nothing wraps onto the next
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.character));
        pc::Machine m;
        m.SetTextMode();
        m.bios.SetWord(pc::BiosData::kCursorShape, 0x2000);
        BbsWriter writer;
        BbsScreenModel client;
        std::string out(BbsWriter::EnterSequence());
        writer.Frame(PictureOf(m), out);
        m.page[pc::CellOffset(c.column + 1, c.row + 1)] = c.character;
        m.page[pc::CellOffset(c.column + 1, c.row + 1) + 1] = 0x1E;
        // The next cell too, so that a client which did not move on shows it out of place.
        if (c.column < 79) m.page[pc::CellOffset(c.column + 2, c.row + 1)] = 'Z';
        writer.Frame(PictureOf(m), out);
        client.Feed(out);
        EXPECT_FALSE(client.scrolled());
        EXPECT_EQ(client.At(c.column, c.row).character, c.shown);
        // A blank shows its background only.
        if (c.shown != ' ') {
            EXPECT_EQ(client.At(c.column, c.row).fore, 14);
        }
        EXPECT_EQ(client.At(c.column, c.row).back, 1);
        if (c.column < 79) {
            EXPECT_EQ(client.At(c.column + 1, c.row).character, 'Z');
        } else if (c.row < 24) {
            EXPECT_EQ(client.At(0, c.row + 1).character, ' ');
        }
    }
}

// Bright foregrounds, bright backgrounds and blinking, in both directions.
TEST(DoorWriter, AttributeChangesReachTheClient) {
    const std::uint8_t attributes[] = {0x07, 0x0F, 0x1E, 0x9E, 0xF0, 0x70, 0x08, 0x80, 0x4C, 0x07};
    for (const bool blink : {false, true}) {
        SCOPED_TRACE(blink ? "blinking" : "bright backgrounds");
        pc::Machine m;
        m.SetTextMode();
        m.blink = blink;
        BbsWriter writer;
        BbsScreenModel client;
        client.Feed(BbsWriter::EnterSequence());
        for (std::uint8_t attr : attributes) {
            for (int x = 1; x <= 80; x += 3) {
                m.page[pc::CellOffset(x, 5)] = 'A';
                m.page[pc::CellOffset(x, 5) + 1] = attr;
                m.page[pc::CellOffset(x + 1, 5) + 1] = static_cast<std::uint8_t>(attr ^ 0x88);
                m.page[pc::CellOffset(x + 1, 5)] = 'B';
            }
            std::string out;
            writer.Frame(PictureOf(m), out);
            client.Feed(out);
            for (int x = 1; x <= 80; ++x) {
                const std::uint8_t a = m.page[pc::CellOffset(x, 5) + 1];
                const auto& cell = client.At(x - 1, 4);
                const bool bit7 = a & 0x80;
                const int back = (a >> 4 & 7) | (bit7 && !blink ? 8 : 0);
                EXPECT_EQ(cell.back, back) << "attribute " << int(a) << " at " << x;
                // A glyph in its background's colour shows nothing, whatever is sent.
                if (m.page[pc::CellOffset(x, 5)] == ' ' || (a & 0x0F) == back) continue;
                EXPECT_EQ(cell.fore, a & 0x0F) << "attribute " << int(a) << " at " << x;
                EXPECT_EQ(cell.blink, bit7 && blink) << "attribute " << int(a) << " at " << x;
            }
        }
    }
}

TEST(DoorWriter, AnUnchangedPictureSendsNothing) {
    pc::Machine m;
    m.SetTextMode();
    BbsWriter writer;
    std::string first, second;
    writer.Frame(PictureOf(m), first);
    writer.Frame(PictureOf(m), second);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(second, "");
}

// The cursor is taken by the shortest way a client takes: along the row, back a few columns,
// back to a column (by address only on CTerm), down (never by LF, which a board may turn into
// CR LF), to the start of the line, to an address; and a short gap is written again rather than
// crossed.
TEST(DoorWriter, TheCursorTakesTheShortestWayTheClientTakes) {
    const struct {
        int column, row;  // from 0, the cell written; the cursor was after the last one
        std::string_view plain, cterm;
    } steps[] = {
        {9, 2, "\x1b[3;10H", "\x1b[3;10H"},
        {19, 2, "\x1b[9C", "\x1b[9C"},
        {17, 2, "\b\b\b", "\b\b\b"},
        {4, 2, "\x1b[14D", "\x1b[5G"},
        {5, 3, "\x1b[B", "\x1b[B"},
        {0, 3, "\r", "\r"},
        {0, 5, "\x1b[6H", "\x1b[6H"},
        {0, 0, "\x1b[H", "\x1b[H"},
        {2, 0, " ", " "},  // the blank at 1 written again
    };
    for (const bool cterm : {false, true}) {
        pc::Machine m;
        m.SetTextMode();
        m.bios.SetWord(pc::BiosData::kCursorShape, 0x2607);  // hidden
        BbsWriter writer;
        if (cterm) writer.UseCterm(pc::door::kFallbackFontSlot);
        BbsScreenModel client(cterm);
        std::string out;
        writer.Frame(PictureOf(m), out);
        client.Feed(out);
        for (const auto& s : steps) {
            m.page[pc::CellOffset(s.column + 1, s.row + 1)] = '+';
            m.page[pc::CellOffset(s.column + 1, s.row + 1) + 1] = 0x0F;
            out.clear();
            writer.Frame(PictureOf(m), out);
            client.Feed(out);
            const std::string_view move = cterm ? s.cterm : s.plain;
            EXPECT_EQ(out.substr(0, move.size()), move) << s.column << "," << s.row << " " << cterm;
            EXPECT_EQ(client.At(s.column, s.row).character, '+');
        }
    }
}

}  // namespace
