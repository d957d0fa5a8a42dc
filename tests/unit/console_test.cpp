/*
 * Drives the text console, the cell writer and the screen copy on an emulated text-mode machine,
 * then reads the outcome back from its page, BIOS data, ports, key buffer and virtual clock.
 * Nearly every test builds its own Harness, so nothing carries over from one to the next. The
 * functions under test take no machine argument and act on the current one, which must be set
 * before the first call. Console columns and rows count from 1, the BIOS cursor's from 0.
 */
#include <gtest/gtest.h>

#include "harness.h"
#include "pc/bios_keys.h"
#include "pc/clock.h"
#include "screen/video.h"
#include "ui/cell_writer.h"

using namespace screen;
using testing_support::Harness;

namespace {

TEST(Console, WriteWrapsAfterColumn80AndScrollsBelowRow25) {
    Harness h;
    ConsoleAttr = 0x1E;
    ConsoleGoto(79, 1);
    ConsoleWrite("abc");
    EXPECT_EQ(h.Text(1, 79, 80), "ab");
    EXPECT_EQ(h.Char(1, 2), 'c');
    EXPECT_EQ(ConsoleWhereX(), 2);
    EXPECT_EQ(ConsoleWhereY(), 2);

    ConsoleGoto(1, 1);
    ConsoleWrite("top");
    ConsoleGoto(80, 25);
    ConsoleWrite("Z");                  // the last cell: the page scrolls up a row
    EXPECT_EQ(h.Text(1, 1, 3), "c  ");  // "top" scrolled away, row 2 moved up
    // The scroll comes with the write to column 80 itself, not with the next character: Z is
    // already a row up and the cursor waits at (1, 25).
    EXPECT_EQ(h.Char(80, 24), 'Z');
    EXPECT_EQ(h.Text(25), std::string(80, ' '));
    EXPECT_EQ(h.Attr(1, 25), 0x1E);  // the new row takes ConsoleAttr
    EXPECT_EQ(ConsoleWhereX(), 1);
    EXPECT_EQ(ConsoleWhereY(), 25);
}

TEST(Console, ControlCharacters) {
    struct Case {
        const char* text;  // written at (5, 3)
        int x, y;          // the cursor afterwards
        const char* row3;  // columns 1 to 8 of row 3
        int beeps;
    };
    // In the line feed case, a and b fill columns 5 and 6, the cursor drops from (7, 3) to (7, 4),
    // and c lands there, leaving it at column 8. Of the six backspaces, four reach column 1 and
    // two do nothing.
    const Case cases[] = {
        {"ab\rc", 2, 3, "c   ab  ", 0},          // 0Dh: column 1
        {"ab\nc", 8, 4, "    ab  ", 0},          // 0Ah: a row down, same column
        {"ab\bc", 7, 3, "    ac  ", 0},          // 08h: one column back
        {"\b\b\b\b\b\bx", 2, 3, "x       ", 0},  // 08h never past column 1
        {"a\ab", 7, 3, "    ab  ", 1},           // 07h beeps and stores nothing
    };
    for (const Case& c : cases) {
        // A new harness for each case, so that row 3 is blank and the beep count starts at 0.
        Harness h;
        ConsoleGoto(5, 3);
        ConsoleWrite(c.text);
        EXPECT_EQ(ConsoleWhereX(), c.x) << c.text;
        EXPECT_EQ(ConsoleWhereY(), c.y) << c.text;
        EXPECT_EQ(h.Text(3, 1, 8), c.row3) << c.text;
        EXPECT_EQ(h.host.beeps(), c.beeps) << c.text;
    }
}

TEST(Console, WriteLineEndsWithCrLf) {
    Harness h;
    ConsoleGoto(10, 5);
    ConsoleWriteLine("hi");
    EXPECT_EQ(ConsoleWhereX(), 1);
    EXPECT_EQ(ConsoleWhereY(), 6);
}

TEST(Console, GotoOffThePageIsIgnored) {
    Harness h;
    ConsoleGoto(7, 9);
    // Each bound is crossed by one, then both at once. The position is not clamped to the page:
    // the cursor stays where it was.
    for (auto [x, y] : {std::pair{0, 1}, {81, 1}, {1, 0}, {1, 26}, {-3, 200}}) {
        ConsoleGoto(x, y);
        EXPECT_EQ(ConsoleWhereX(), 7);
        EXPECT_EQ(ConsoleWhereY(), 9);
    }
}

TEST(Console, TextModeRestoresTheAdapterState) {
    Harness h;
    // Each piece of state is first moved away from its default, so that the checks below cannot
    // pass on values left untouched.
    ConsoleAttr = 0x4F;
    ConsoleWrite("x");
    SetBlink(false);
    SetCursorShape(CursorHidden);
    std::array<std::uint8_t, 4096> font{};
    font.fill(0xAA);
    LoadFont(font);
    h.machine.dac[0] = {63, 63, 63};
    ConsoleTextMode();
    for (int i = 0; i < pc::kPageBytes; i += 2) {
        ASSERT_EQ(h.machine.page[i], 0x20);
        ASSERT_EQ(h.machine.page[i + 1], 0x07);
    }
    EXPECT_EQ(ConsoleWhereX(), 1);
    EXPECT_EQ(ConsoleWhereY(), 1);
    EXPECT_TRUE(h.machine.blink);
    EXPECT_EQ(h.machine.bios.CursorShape(), pc::kDefaultCursorShape);
    EXPECT_EQ(h.machine.dac, pc::DefaultColourTable());
    EXPECT_EQ(h.machine.dac[20], (pc::Rgb6{0x2A, 0x15, 0x00}));  // brown
    EXPECT_EQ(h.machine.dac[63], (pc::Rgb6{63, 63, 63}));
    // Row 5 of the glyph for A, at 16 bytes a glyph: enough to tell that the AAh fill is gone.
    EXPECT_NE(h.machine.font[0x41 * 16 + 5], 0xAA);
    EXPECT_EQ(ConsoleAttr, 0x07);
}

// Built without the harness because the cell and the cursor must be in place before ConsoleStartUp
// reads them. SetCursor(2, 1) counts from 0 and so names the cell at (3, 2); 9Eh without bit 7 is
// 1Eh.
TEST(Console, StartAttributeIsTheCellUnderTheCursorWithoutBit7) {
    pc::Machine m;
    m.page[pc::CellOffset(3, 2) + 1] = 0x9E;
    m.bios.SetCursor(2, 1);
    pc::headless::HeadlessHost host(m);
    pc::SetCurrent(&m);
    ConsoleStartUp();
    EXPECT_EQ(ConsoleAttr, 0x1E);
    // Another attribute in between shows that text mode brings back the one found at start-up, not
    // the current one.
    ConsoleAttr = 0x70;
    ConsoleTextMode();
    EXPECT_EQ(ConsoleAttr, 0x1E);
    ConsoleClear();
    EXPECT_EQ(m.page[1], 0x1E);
}

TEST(Console, ExtendedKeyComesAsZeroThenScanCode) {
    Harness h;
    h.host.Press(pc::keys::Extended(pc::keys::kScanF1));
    h.host.Press(pc::KeyWord('a', 0x1E));
    EXPECT_EQ(ConsoleReadKey(), 0);
    EXPECT_TRUE(ConsoleKeyPressed());
    // The scan code is the rest of the key read: the typist's next key is not taken yet, so
    // that a flush between the two halves (the prompt's end) cannot drop it.
    EXPECT_TRUE(h.machine.keyboard.Empty());
    EXPECT_EQ(ConsoleReadKey(), 0x3B);
    EXPECT_EQ(ConsoleReadKey(), 'a');
}

TEST(Console, DelayAndRetraceInVirtualTime) {
    Harness h;
    const pc::Time t0 = h.host.Now();
    ConsoleDelay(0);
    EXPECT_EQ(h.host.Now(), t0);
    ConsoleDelay(250);
    EXPECT_EQ(h.host.Now(), t0 + pc::Millis(250));

    WaitRetrace();
    const pc::Time r1 = h.host.Now();
    // The wait ends exactly on a retrace's start, not somewhere within the pulse.
    EXPECT_EQ(r1, pc::RetraceStart(pc::RetraceIndexAt(r1)));
    WaitRetrace();  // called at the very start of a retrace: waits for the next one
    const pc::Time r2 = h.host.Now();
    EXPECT_EQ(r2 - r1, pc::RetraceStart(pc::RetraceIndexAt(r2)) -
                           pc::RetraceStart(pc::RetraceIndexAt(r2) - 1));
    // One period is about 14.268 ms; the tolerance is a ten-thousandth of it, some 1.4
    // microseconds.
    EXPECT_NEAR(static_cast<double>(r2 - r1), 1e9 / 70.087, 1e9 / 70.087 * 1e-4);
    // Seventy retraces take a second, less a little.
    for (int i = 0; i < 70; ++i) WaitRetrace();
    EXPECT_NEAR(static_cast<double>(h.host.Now() - r2), 70e9 / 70.087, 1e6);
}

TEST(Console, RetraceStatusBitDuringThePulseOnly) {
    Harness h;
    WaitRetrace();
    EXPECT_EQ(PortIn(0x3DA) & 0x08, 0x08);
    ConsoleDelay(1);
    EXPECT_EQ(PortIn(0x3DA) & 0x08, 0);
}

TEST(Console, FlushKeepsTheHeldBackScanCode) {
    Harness h;
    h.machine.keyboard.Push(pc::keys::Extended(pc::keys::kScanF1));
    h.machine.keyboard.Push(pc::KeyWord('x', 0x2D));
    EXPECT_EQ(ConsoleReadKey(), 0);
    // Only x is in the buffer to be flushed. Losing the scan code too would leave the reader with
    // a bare 0, and the next key would be taken for its second half.
    FlushKeyboard();
    EXPECT_TRUE(ConsoleKeyPressed());
    EXPECT_EQ(ConsoleReadKey(), 0x3B);  // still there
    h.machine.keyboard.Push(pc::KeyWord('y', 0x15));
    EXPECT_EQ(ConsoleReadKey(), 'y');  // keys after a flush are read normally
    FlushKeyboard();                   // on an empty buffer: nothing changes
    EXPECT_TRUE(h.machine.keyboard.Empty());
}

// The BIOS ring has 16 words and keeps one free, since equal head and tail mean empty. The key
// refused when it is full displaces none of the others.
TEST(Console, KeyboardBufferHoldsFifteenKeys) {
    Harness h;
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(h.machine.keyboard.Push(pc::KeyWord('a' + i, 0)));
    EXPECT_FALSE(h.machine.keyboard.Push(pc::KeyWord('z', 0)));
    EXPECT_EQ(h.machine.keyboard.Count(), 15);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(ConsoleReadKey(), 'a' + i);
}

TEST(Console, BreakOnReadDiscardsKeysWritesCaretCAndEnds255) {
    Harness h;
    ConsoleGoto(1, 4);
    ConsoleWrite("ok");
    h.machine.keyboard.Push(pc::KeyWord('q', 0));
    h.machine.break_pending = true;
    // Caught by hand rather than with EXPECT_THROW, to look at the exit code.
    try {
        ConsoleReadKey();
        FAIL() << "the run went on";
    } catch (const pc::RunEnd& end) {
        EXPECT_EQ(end.exit_code, 255);
    }
    EXPECT_EQ(h.Text(4, 1, 4), "ok^C");
    EXPECT_EQ(ConsoleWhereY(), 5);
    EXPECT_EQ(ConsoleWhereX(), 1);
    EXPECT_TRUE(h.machine.keyboard.Empty());
}

TEST(Console, BreakOnWriteEnds255AndNothingElseIsWritten) {
    Harness h;
    h.host.Break();
    // No key was pressed: the break alone makes this true.
    EXPECT_TRUE(ConsoleKeyPressed());
    EXPECT_THROW(ConsoleWrite("never"), pc::RunEnd);
    EXPECT_EQ(h.Text(1, 1, 2), "^C");
    EXPECT_EQ(h.Text(1, 3, 7), "     ");
}

TEST(Console, DacPortsWriteAndReadThreeComponentsPerEntry) {
    Harness h;
    PortOut(0x3C8, 10);
    // The index moves on after every third component, so six writes fill entries 10 and 11. 46h
    // keeps its low six bits, 06h.
    for (std::uint8_t v : {1, 2, 3, 4, 5, 0x46}) PortOut(0x3C9, v);
    EXPECT_EQ(h.machine.dac[10], (pc::Rgb6{1, 2, 3}));
    EXPECT_EQ(h.machine.dac[11], (pc::Rgb6{4, 5, 6}));  // 6 bits kept
    // Reading has its own index port, 3C7h, and advances the same way: the fourth read is the red
    // of entry 12.
    PortOut(0x3C7, 11);
    EXPECT_EQ(PortIn(0x3C9), 4);
    EXPECT_EQ(PortIn(0x3C9), 5);
    EXPECT_EQ(PortIn(0x3C9), 6);
    EXPECT_EQ(PortIn(0x3C9), h.machine.dac[12].red);
}

TEST(Console, BiosDataWords) {
    Harness h;
    EXPECT_EQ(BiosDataByte(0x49), 3);
    EXPECT_EQ(BiosDataWord(0x4A), 80);
    // Head and tail of the key buffer: equal when empty, and two bytes apart after one key, which
    // takes a word.
    EXPECT_EQ(BiosDataWord(0x1A), BiosDataWord(0x1C));
    h.machine.keyboard.Push(pc::KeyWord('a', 0x1E));
    EXPECT_EQ(BiosDataWord(0x1C) - BiosDataWord(0x1A), 2);
}

TEST(CellWriter, StoresCellsAndLeavesCursorAndAttrAlone) {
    Harness h;
    ConsoleAttr = 0x21;
    ConsoleGoto(10, 10);
    // Starting in column 80, y and z run on into row 2, as the page is one row after another in
    // memory.
    ui::WriteCells(80, 1, "xyz", 0x9F);
    EXPECT_EQ(h.Char(80, 1), 'x');
    EXPECT_EQ(h.Text(2, 1, 2), "yz");
    EXPECT_EQ(h.Attr(2, 2), 0x9F);  // bit 7 stored unchanged
    EXPECT_EQ(h.Char(3, 2), ' ');
    EXPECT_EQ(h.Attr(3, 2), 0x07);
    EXPECT_EQ(h.Char(79, 1), ' ');
    EXPECT_EQ(ConsoleWhereX(), 10);
    EXPECT_EQ(ConsoleWhereY(), 10);
    EXPECT_EQ(ConsoleAttr, 0x21);

    const pc::TextPage before = h.machine.page;
    ui::WriteCells(5, 5, "", 0x4E);
    EXPECT_EQ(h.machine.page, before);
}

TEST(Video, ShowScreenCopiesWholeRowsAndLeavesTheRest) {
    Harness h;
    ConsoleGoto(1, 20);
    ConsoleWrite("below");
    // 19 rows of 80 two-byte cells. 41h serves as both character A and attribute, and row 20 is
    // the first that must survive.
    std::vector<std::uint8_t> image(19 * 160, 0x41);
    ShowScreen(image);
    EXPECT_EQ(h.Text(19, 1, 3), "AAA");
    EXPECT_EQ(h.Attr(80, 19), 0x41);
    EXPECT_EQ(h.Text(20, 1, 5), "below");
}

}  // namespace
