/*
 * Checks how a text page becomes a picture, dot by dot, and where that picture goes in a window.
 * Most raster tests start from Blank, draw a few glyph rows into the font, place cells with Put,
 * call Rasterise with a frame number and compare single dots with entries of the colour table. The
 * frame number alone sets the blink phase, so no test waits for time to pass. Cells are counted
 * from 1 in Put, CellX and CellY, but the cursor's column and row from 0.
 */
#include "pc/vga_raster.h"
#include "pc/window/picture_layout.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>

namespace {

using pc::FramePixels;
using pc::VideoState;

// The components are int so that a failed comparison prints numbers; bytes would go to the stream
// as characters.
struct Rgb {
    int r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
    friend std::ostream& operator<<(std::ostream& o, const Rgb& c) {
        return o << '(' << c.r << ',' << c.g << ',' << c.b << ')';
    }
};

// Three bytes a dot, row after row: dot (9, 3) starts at (3 * kScreenWidth + 9) * 3.
Rgb PixelAt(const FramePixels& p, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * pc::kScreenWidth + x) * 3;
    return {p[i], p[i + 1], p[i + 2]};
}

// Colour table entries have six bits a component and the picture eight, so every expected colour
// goes through the same widening as the picture. ComponentsWidenWithRounding checks the widening
// itself against fixed numbers.
Rgb Widened(const pc::Rgb6& c) {
    return {pc::WidenComponent(c.red), pc::WidenComponent(c.green), pc::WidenComponent(c.blue)};
}

// A blank page in attribute 07h and an empty font; the tests draw the few glyphs they need.
VideoState Blank() {
    VideoState s;
    for (int i = 0; i < pc::kPageBytes; i += 2) {
        s.page[i] = 0x20;
        s.page[i + 1] = 0x07;
    }
    s.dac = pc::DefaultColourTable();
    // The 20h in the start byte hides the cursor, so it cannot add dots to a test that is not
    // about it. Tests that want one set another shape.
    s.cursor_shape = 0x2607;
    return s;
}

// Column and row count from 1, as CellOffset does. The character comes first, its attribute in the
// next byte.
void Put(VideoState& s, int column, int row, std::uint8_t code, std::uint8_t attr) {
    s.page[pc::CellOffset(column, row)] = code;
    s.page[pc::CellOffset(column, row) + 1] = attr;
}

// Top-left dot of cell (column, row), both from 1.
int CellX(int column) {
    // Column 10 starts at dot 81, nine dots to a cell.
    return (column - 1) * pc::kCellWidth;
}
// Row 5 starts at dot row 64, sixteen to a cell.
int CellY(int row) {
    return (row - 1) * pc::kGlyphRows;
}

// The codes stand on both sides of each limit: BFh and E0h leave the ninth column in the
// background, C0h and DFh repeat the eighth. B3h is a line too but lies below the range.
TEST(Raster, NinthColumnRepeatsTheEighthOnlyForLineGraphics) {
    struct Case {
        std::uint8_t code;
        bool extended;
    };
    static const Case cases[] = {
        {0x41, false}, {0xB3, false}, {0xBF, false}, {0xC0, true},
        {0xC4, true},  {0xDB, true},  {0xDF, true},  {0xE0, false},
    };
    for (const Case& c : cases) {
        VideoState s = Blank();
        // Row 3 of the glyph: only its rightmost dot; row 4: every dot but the rightmost.
        s.font[c.code * 16 + 3] = 0x01;
        // Bit 7 is the leftmost dot and bit 0 the rightmost. With the eighth dot off, the ninth
        // stays off even for a line graphic, so it is a copy and not simply lit.
        s.font[c.code * 16 + 4] = 0xFE;
        Put(s, 10, 5, c.code, 0x1E);  // yellow on blue
        const FramePixels p = pc::Rasterise(s, 0);
        // 1Eh is colour 14 on colour 1. Colour 14 is found at entry 62 of the table, not at 14,
        // while colour 1 is at entry 1.
        const Rgb fore = Widened(s.dac[62]), back = Widened(s.dac[1]);
        const int x = CellX(10), y = CellY(5);
        SCOPED_TRACE(c.code);
        EXPECT_EQ(PixelAt(p, x + 7, y + 3), fore);
        EXPECT_EQ(PixelAt(p, x + 8, y + 3), c.extended ? fore : back);
        EXPECT_EQ(PixelAt(p, x + 6, y + 3), back);
        EXPECT_EQ(PixelAt(p, x + 0, y + 4), fore);
        EXPECT_EQ(PixelAt(p, x + 8, y + 4), back);
        // The next cell starts with its own background.
        EXPECT_EQ(PixelAt(p, x + 9, y + 3), Widened(s.dac[0]));
    }
}

TEST(Raster, ColourTableChangeReachesEveryTextColourMappedToIt) {
    // Text colours 8-15 as backgrounds need bit 7 with blinking off.
    const std::array<std::uint8_t, 16> entry = {0,  1,  2,  3,  4,  5,  20, 7,
                                                56, 57, 58, 59, 60, 61, 62, 63};
    for (int colour = 0; colour < 16; ++colour) {
        VideoState s = Blank();
        s.blink = false;
        // Only the top row of the glyph is lit: dot row 0 shows the foreground and row 5 the
        // background.
        s.font['X' * 16 + 0] = 0xFF;
        // Must differ from the colour under test, or the changed entry would show in both parts of
        // the cell and prove nothing.
        const std::uint8_t other = colour == 15 ? 0 : 15;
        // The low three bits go to bits 4 to 6 and the fourth to bit 7: colour 12 gives 40h | 80h
        // | 0Fh = CFh.
        const std::uint8_t as_back =
            static_cast<std::uint8_t>((colour & 7) << 4 | (colour & 8) << 4 | other);
        Put(s, 1, 1, 'X', static_cast<std::uint8_t>(other << 4 | colour));  // as foreground
        Put(s, 2, 1, 'X', as_back);                                         // as background
        const pc::Rgb6 changed{63, 32, 1};
        s.dac[entry[colour]] = changed;
        const FramePixels p = pc::Rasterise(s, 0);
        SCOPED_TRACE(colour);
        const Rgb want{255, 130, 4};  // 32 -> (32*255+31)/63, 1 -> 4
        EXPECT_EQ(PixelAt(p, CellX(1) + 3, 0), want);
        EXPECT_EQ(PixelAt(p, CellX(2) + 3, 5), want);
        // Entry 6 is not what text colour 6 shows.
        if (colour != 6) continue;
        // A blank on background 6 with entry 6 changed still shows entry 20.
        VideoState t = Blank();
        Put(t, 1, 1, 0x20, 0x60);
        t.dac[6] = changed;
        EXPECT_EQ(PixelAt(pc::Rasterise(t, 0), 0, 0), Widened(t.dac[20]));
    }
}

TEST(Raster, ComponentsWidenWithRounding) {
    struct Case {
        std::uint8_t six;
        int eight;
    };
    // 62 tells rounding from cutting off: 62 * 255 / 63 is 250.95 and must give 251. A plain shift
    // by two would turn 63 into 252, short of full brightness.
    static const Case cases[] = {{0, 0},    {1, 4},    {21, 85}, {31, 125},
                                 {42, 170}, {62, 251}, {63, 255}};
    for (const Case& c : cases) EXPECT_EQ(pc::WidenComponent(c.six), c.eight) << int(c.six);
}

TEST(Raster, BlinkHidesTheForegroundSixteenFramesOfThirtyTwo) {
    VideoState s = Blank();
    // Only the leftmost dot of row 8 is lit, so x shows the foreground and x + 1 the background in
    // the same row.
    s.font['A' * 16 + 8] = 0x80;
    Put(s, 40, 12, 'A', 0x9F);  // blinking bright white on blue
    const int x = CellX(40), y = CellY(12) + 8;
    const Rgb white = Widened(s.dac[63]), blue = Widened(s.dac[1]),
              bright_blue = Widened(s.dac[57]);
    struct Case {
        std::int64_t frame;
        bool shown;
    };
    // Shown while the frame modulo 32 is below 16. The last case is a frame late in a long run:
    // 70096 = 2190 * 32 + 16, so it is hidden.
    static const Case cases[] = {{0, true},  {15, true}, {16, false}, {31, false},
                                 {32, true}, {47, true}, {48, false}, {70096, false}};
    for (const Case& c : cases) {
        s.blink = true;
        EXPECT_EQ(PixelAt(pc::Rasterise(s, c.frame), x, y), c.shown ? white : blue) << c.frame;
        EXPECT_EQ(PixelAt(pc::Rasterise(s, c.frame), x + 1, y), blue) << c.frame;
        // Blinking off: always shown, and bit 7 brightens the background instead.
        s.blink = false;
        // With blinking off, 9Fh is colour 15 on colour 9, which is entry 57, whatever the frame.
        EXPECT_EQ(PixelAt(pc::Rasterise(s, c.frame), x, y), white) << c.frame;
        EXPECT_EQ(PixelAt(pc::Rasterise(s, c.frame), x + 1, y), bright_blue) << c.frame;
    }
}

// A host that sleeps while only the blink moves wakes at the retrace where the phases change:
// the next multiple of 16 strictly after the current retrace, even from its very start.
TEST(Raster, NextBlinkPhaseChangeIsTheNextSixteenthRetrace) {
    using pc::RetraceStart;
    struct Case {
        pc::Time now;
        pc::Time change;
    };
    // At the very start of retrace 16 the answer is 32 and not 16; a host told to wake at the
    // present moment would not sleep at all.
    const Case cases[] = {
        {0, RetraceStart(16)},
        {RetraceStart(15), RetraceStart(16)},
        {RetraceStart(16) - 1, RetraceStart(16)},
        {RetraceStart(16), RetraceStart(32)},
        {RetraceStart(31) + 1, RetraceStart(32)},
        {RetraceStart(70080), RetraceStart(70096)},
    };
    for (const Case& c : cases) EXPECT_EQ(pc::NextBlinkPhaseChange(c.now), c.change) << c.now;
}

TEST(Raster, CursorShapeOnTheSixteenRowCell) {
    struct Case {
        std::uint16_t shape;
        std::optional<pc::CursorRows> rows;
    };
    // The high byte is the first row and the low byte the last. Shapes meant for an eight-row cell
    // are moved to the foot of this one: in 0607h, 6 becomes 13 and 7 becomes 14. Rows 0 to 3 stay
    // where they are, as in 0103h, and an end past the cell stops at 15.
    static const Case cases[] = {
        {0x0607, pc::CursorRows{13, 14}},  // the mode set's underline
        {0x0506, pc::CursorRows{12, 13}}, {0x0007, pc::CursorRows{0, 14}},
        {0x0103, pc::CursorRows{1, 3}},   {0x0D0E, pc::CursorRows{13, 14}},  // already in cell rows
        {0x001F, pc::CursorRows{0, 15}},  {0x2607, std::nullopt},            // bit 5 hides it
        {0x2000, std::nullopt},           {0x0706, std::nullopt},            // start below end
    };
    for (const Case& c : cases) EXPECT_EQ(pc::CursorRowsOf(c.shape), c.rows) << std::hex << c.shape;
}

TEST(Raster, CursorDrawsInTheCellsForegroundAndBlinks) {
    VideoState s = Blank();
    Put(s, 5, 3, 0x20, 0x4E);  // yellow on red, blank glyph
    // Counted from 0, so this is the cell that Put calls (5, 3). Its glyph is empty, so any yellow
    // dot comes from the cursor.
    s.cursor_column = 4;
    s.cursor_row = 2;
    const Rgb yellow = Widened(s.dac[62]), red = Widened(s.dac[4]);
    const int x = CellX(5), y = CellY(3);
    struct Case {
        std::uint16_t shape;
        std::int64_t frame;
        int first, last;  // rows drawn; first > last: none
    };
    // The cursor keeps the same phase as blinking cells: still on in frame 15, off in 16, on again
    // in 33.
    static const Case cases[] = {
        {0x0607, 0, 13, 14}, {0x0607, 15, 13, 14}, {0x0607, 16, 1, 0}, {0x0506, 33, 12, 13},
        {0x2607, 0, 1, 0},   {0x2607, 40, 1, 0},   {0x2000, 0, 1, 0},
    };
    for (const Case& c : cases) {
        s.cursor_shape = c.shape;
        const FramePixels p = pc::Rasterise(s, c.frame);
        for (int row = 0; row < 16; ++row)
            for (int dot = 0; dot < 9; ++dot) {
                // All nine dots of a cursor row are lit, the ninth too, though the character is a
                // blank and no line graphic. A case of 1, 0 is true for no row.
                const bool on = row >= c.first && row <= c.last;
                ASSERT_EQ(PixelAt(p, x + dot, y + row), on ? yellow : red)
                    << std::hex << c.shape << std::dec << " frame " << c.frame << " row " << row;
            }
    }
}

TEST(Raster, OnlyAShowingCursorOrABlinkingCellDependsOnThePhase) {
    struct Case {
        std::uint16_t shape;
        std::uint8_t column, row;
        bool blink;
        std::uint8_t attr;  // of cell (1, 1)
        bool depends;
    };
    // A cursor counts only if its shape has rows and it stands on the page: (79, 24) is the last
    // cell, column 80 and row 25 are outside. It blinks even with cell blinking off. A cell counts
    // by bit 7 of its attribute while blinking is on, though the glyph of 'A' is empty here.
    static const Case cases[] = {
        {0x2607, 0, 0, true, 0x07, false},   {0x0607, 0, 0, true, 0x07, true},
        {0x0607, 79, 24, false, 0x07, true}, {0x0607, 0, 25, true, 0x07, false},  // off the page
        {0x0607, 80, 0, true, 0x07, false},  {0x2607, 0, 0, true, 0x87, true},
        {0x2607, 0, 0, false, 0x87, false},  {0x0706, 0, 0, true, 0x07, false},
    };
    for (const Case& c : cases) {
        VideoState s = Blank();
        s.cursor_shape = c.shape;
        s.cursor_column = c.column;
        s.cursor_row = c.row;
        s.blink = c.blink;
        Put(s, 1, 1, 'A', c.attr);
        EXPECT_EQ(pc::DependsOnBlinkPhase(s), c.depends)
            << std::hex << c.shape << " " << int(c.attr) << " blink " << c.blink;
    }
}

TEST(Raster, StateOfAMachineAfterModeSetShowsTheAdapterFont) {
    pc::Machine m;
    // Only the character is written; the attribute is the one the mode set left, grey on black.
    // DBh is a line graphic, so its ninth dot is lit as well.
    m.page[pc::CellOffset(1, 1)] = 0xDB;  // full block in the adapter's font
    m.bios.SetCursor(79, 24);
    const VideoState s = pc::VideoStateOf(m);
    const FramePixels p = pc::Rasterise(s, 0);
    const Rgb grey = Widened(m.dac[7]);
    for (int dot = 0; dot < 9; ++dot) EXPECT_EQ(PixelAt(p, dot, 7), grey) << dot;
    // The default cursor, in the corner cell, on rows 13 and 14.
    EXPECT_EQ(PixelAt(p, CellX(80), CellY(25) + 13), grey);
    EXPECT_EQ(PixelAt(p, CellX(80), CellY(25) + 12), Widened(m.dac[0]));
}

// The 32-bit pixels the window takes are the three-byte ones, each component where the
// layout puts it: every kind of dot (glyph, ninth column, cursor, blinking, bright background)
// in two layouts, and only the cells asked for.
TEST(Raster, ThirtyTwoBitPixelsAreTheSamePicture) {
    VideoState s = Blank();
    for (int row = 0; row < pc::kGlyphRows; ++row) {
        // Bits 0 and 7 vary the edge dots: 81h to 90h always lights the first dot, and the line
        // glyph always lights the eighth, so its ninth column is lit in every row.
        s.font['A' * pc::kGlyphRows + row] = static_cast<std::uint8_t>(0x81 + row);
        s.font[0xC4 * pc::kGlyphRows + row] = static_cast<std::uint8_t>(row % 3 ? 0xFF : 0x01);
    }
    Put(s, 1, 1, 'A', 0x1E);
    Put(s, 2, 1, 0xC4, 0x4A);
    Put(s, 3, 1, 'A', 0x9C);
    s.cursor_shape = 0x0607;
    // The fourth cell of the first row, the last column of the rectangle drawn below.
    s.cursor_column = 3;
    const pc::CellRect cells{0, 0, 4, 2};
    struct Case {
        pc::PixelShifts shifts;
        bool blink;
        std::int64_t frame;
    };
    static const Case cases[] = {
        {pc::kXrgb, true, 0}, {pc::kXrgb, true, 16}, {{0, 8, 16}, false, 3}};
    // The three cases cover the blinking cell and cursor shown, then hidden, then blinking off
    // with the bright background, the last with red in the lowest byte.
    for (const Case& c : cases) {
        s.blink = c.blink;
        const FramePixels want = pc::Rasterise(s, c.frame);
        // Filled with a mark so that a dot written outside the cells asked for is noticed, and so
        // is a top byte left unset inside them.
        pc::FramePixels32 got(pc::kPictureDots, 0xDEADBEEF);
        pc::RasteriseCells(s, c.frame, cells, c.shifts, got);
        for (int y = 0; y < pc::kScreenHeight; ++y)
            for (int x = 0; x < pc::kScreenWidth; ++x) {
                const std::uint32_t p = got[y * pc::kScreenWidth + x];
                if (x >= 4 * pc::kCellWidth || y >= 2 * pc::kGlyphRows) {
                    ASSERT_EQ(p, 0xDEADBEEF) << x << "," << y;
                    continue;
                }
                // With shifts 0, 8 and 16, the colour (255, 130, 4) is the word 000482FFh, and the
                // shifts take it apart again.
                const Rgb in_word{static_cast<int>(p >> c.shifts.red & 0xFF),
                                  static_cast<int>(p >> c.shifts.green & 0xFF),
                                  static_cast<int>(p >> c.shifts.blue & 0xFF)};
                ASSERT_EQ(in_word, PixelAt(want, x, y)) << x << "," << y << " frame " << c.frame;
                // The byte that holds no component must be zero. ASSERT ends the test at the first
                // wrong dot instead of reporting each one.
                ASSERT_EQ(
                    p & ~(0xFFu << c.shifts.red | 0xFFu << c.shifts.green | 0xFFu << c.shifts.blue),
                    0u);
            }
    }
}

}  // namespace

TEST(PictureLayout, WholeMultiplesWhileTheyFitThenShrunkCentred) {
    using pc::window::Aspect;
    using pc::window::Rect;
    struct Case {
        int w, h;
        Aspect aspect;
        Rect want;
    };
    // One multiple is 720 x 540 at four to three and 720 x 400 with square pixels. At 1920 x 1080
    // two fit, and (1920 - 1440) / 2 = 240 is left on each side. Half dots are dropped: (1439 -
    // 720) / 2 gives 359. Below one multiple the picture shrinks in proportion: 640 wide gives 640
    // * 400 / 720 = 355 high, and (480 - 355) / 2 = 62.
    static const Case cases[] = {
        {720, 540, Aspect::kFourThree, {0, 0, 720, 540}},
        {720, 540, Aspect::kSquarePixels, {0, 70, 720, 400}},
        {1440, 1080, Aspect::kSquarePixels, {0, 140, 1440, 800}},
        {1920, 1080, Aspect::kFourThree, {240, 0, 1440, 1080}},
        {1920, 1080, Aspect::kSquarePixels, {240, 140, 1440, 800}},
        {1439, 1080, Aspect::kFourThree, {359, 270, 720, 540}},  // one pixel short of 2x
        {2560, 1440, Aspect::kFourThree, {560, 180, 1440, 1080}},
        {360, 540, Aspect::kFourThree, {0, 135, 360, 270}},  // too narrow: shrunk to fit
        {720, 270, Aspect::kFourThree, {180, 0, 360, 270}},  // too low
        {640, 480, Aspect::kSquarePixels, {0, 62, 640, 355}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pc::window::PictureRect(c.w, c.h, c.aspect), c.want) << c.w << "x" << c.h;
    // The window at start: the largest whole multiple the display's usable part holds.
    EXPECT_EQ(pc::window::StartSize(1920, 1040, Aspect::kFourThree), (Rect{0, 0, 720, 540}));
    // Three multiples would need 2160 x 1620, so two are taken.
    EXPECT_EQ(pc::window::StartSize(2560, 1400, Aspect::kFourThree), (Rect{0, 0, 1440, 1080}));
    // Not even one multiple fits here, yet the window does not start smaller than that.
    EXPECT_EQ(pc::window::StartSize(640, 480, Aspect::kFourThree), (Rect{0, 0, 720, 540}));
}
