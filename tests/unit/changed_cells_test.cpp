#include "pc/picture/changed_cells.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "assets/assets.h"

namespace {

using pc::CellRect;
using pc::VideoState;

// The menu's picture in the custom font, with the cursor showing on row 13, one cell that
// blinks, a smiley (a glyph the menu has nowhere else) in light magenta and a blank in light
// red (two text colours the menu does not use): every kind of cell the changes are found for.
VideoState Fixture() {
    pc::Machine m;
    const auto menu = assets::MenuScreen();
    std::copy_n(menu.begin(), std::min(menu.size(), m.page.size()), m.page.begin());
    const auto font = assets::CustomFont();
    std::copy_n(font.begin(), std::min(font.size(), m.font.size()), m.font.begin());
    VideoState s = pc::VideoStateOf(m);
    s.cursor_column = 30;
    s.cursor_row = 12;
    s.page[pc::CellOffset(61, 4)] = 'B';
    s.page[pc::CellOffset(61, 4) + 1] = 0x9E;  // blinking yellow on blue
    s.page[pc::CellOffset(20, 20)] = 0x01;
    s.page[pc::CellOffset(20, 20) + 1] = 0x0D;
    s.page[pc::CellOffset(21, 20)] = ' ';
    s.page[pc::CellOffset(21, 20) + 1] = 0x0C;
    return s;
}

struct Case {
    const char* what;
    std::function<void(VideoState&)> change;
    std::int64_t before_frame, after_frame;
    // Compared as a vector, so order counts: the blinking cell in row 3 comes before the cursor in
    // row 12.
    std::vector<CellRect> want;
};

// Every case: the frame before, drawn again only in the cells found changed, is the frame after
// dot for dot; and the cells found are the ones that changed, no more.
TEST(PictureChanges, RedrawingTheChangedCellsGivesTheNewFrame) {
    const auto none = [](VideoState&) {};
    const std::vector<Case> cases = {
        {"nothing", none, 3, 5, {}},
        {"one character",
         [](VideoState& s) { s.page[pc::CellOffset(5, 2)] ^= 1; },
         0,
         1,
         {{4, 1, 1, 1}}},
        {"one attribute",
         [](VideoState& s) { s.page[pc::CellOffset(80, 25) + 1] ^= 0x10; },
         0,
         1,
         {{79, 24, 1, 1}}},
        {"a run along one row",
         [](VideoState& s) {
             for (int c = 31; c < 52; ++c) s.page[pc::CellOffset(c, 21)] = 'x';
         },
         0,
         1,
         {{30, 20, 21, 1}}},
        {"cells of two rows apart",
         [](VideoState& s) {
             s.page[pc::CellOffset(10, 3)] = '1';
             s.page[pc::CellOffset(70, 9)] = '2';
         },
         0,
         1,
         {{9, 2, 1, 1}, {69, 8, 1, 1}}},
        {"cells of rows next to each other, in other columns: a block each",
         [](VideoState& s) {
             s.page[pc::CellOffset(10, 3)] = '1';
             s.page[pc::CellOffset(70, 4)] = '2';
         },
         0,
         1,
         {{9, 2, 1, 1}, {69, 3, 1, 1}}},
        {"the same columns of rows next to each other: one block",
         [](VideoState& s) {
             for (int r = 3; r <= 6; ++r) s.page[pc::CellOffset(40, r)] ^= 1;
         },
         0,
         1,
         {{39, 2, 1, 4}}},
        {"cells a few apart along a row: one block; further apart: two",
         [](VideoState& s) {
             s.page[pc::CellOffset(10, 3)] ^= 1;
             s.page[pc::CellOffset(14, 3)] ^= 1;
             s.page[pc::CellOffset(19, 3)] ^= 1;
         },
         0,
         1,
         {{9, 2, 5, 1}, {18, 2, 1, 1}}},
        {"the cursor moves", [](VideoState& s) { s.cursor_column = 31; }, 0, 1, {{30, 12, 2, 1}}},
        {"the blink phase changes: the cursor and the blinking cell",
         none,
         15,
         16,
         {{60, 3, 1, 1}, {30, 12, 1, 1}}},
        {"and back", none, 31, 32, {{60, 3, 1, 1}, {30, 12, 1, 1}}},
        {"the same phase: nothing", none, 16, 31, {}},
        {"the cursor changes its shape",
         [](VideoState& s) { s.cursor_shape = 0x0007; },
         0,
         1,
         {{30, 12, 1, 1}}},
        {"the cursor is hidden",
         [](VideoState& s) { s.cursor_shape = 0x2607; },
         0,
         1,
         {{30, 12, 1, 1}}},
        {"the cursor moves in its hidden phase",
         [](VideoState& s) { s.cursor_row = 0; },
         16,
         17,
         {}},
        {"the cursor past the row's end shows at the next row's start",
         [](VideoState& s) { s.cursor_column = 80; },
         0,
         1,
         {{30, 12, 1, 1}, {0, 13, 1, 1}}},
        {"the cursor below the page",
         [](VideoState& s) { s.cursor_row = 25; },
         0,
         1,
         {{30, 12, 1, 1}}},
        {"blinking switched off: bright backgrounds",
         [](VideoState& s) { s.blink = false; },
         0,
         1,
         {{60, 3, 1, 1}}},
        {"blinking switched off in the hidden phase",
         [](VideoState& s) { s.blink = false; },
         16,
         17,
         {{60, 3, 1, 1}}},
        {"a glyph of the font: the cells that show it",
         [](VideoState& s) { s.font[0x01 * 16 + 3] ^= 0x10; },
         0,
         1,
         {{19, 19, 1, 1}}},
        {"a row of a glyph no cell shows", [](VideoState& s) { s.font['Q' * 16] ^= 1; }, 0, 1, {}},
        {"a text colour fades: the cells drawn in it",
         [](VideoState& s) { s.dac[pc::kTextColourEntry[13]].red -= 1; },
         0,
         1,
         {{19, 19, 1, 1}}},
        {"the colour of a blank's foreground: nothing shows it",
         [](VideoState& s) { s.dac[pc::kTextColourEntry[12]].red -= 1; },
         0,
         1,
         {}},
        {"a text colour no cell uses", [](VideoState& s) { s.dac[20].green ^= 1; }, 0, 1, {}},
        {"a colour no text colour uses", [](VideoState& s) { s.dac[8].green ^= 1; }, 0, 1, {}},
        {"another attribute showing the same colour: nothing",
         [](VideoState& s) {
             s.dac[pc::kTextColourEntry[12]] = s.dac[pc::kTextColourEntry[13]];
             s.page[pc::CellOffset(20, 20) + 1] = 0x0C;
         },
         0,
         1,
         {}},
    };
    const VideoState before = Fixture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VideoState after = before;
        c.change(after);
        const std::vector<CellRect> changed =
            pc::picture::ChangedCells({before, c.before_frame}, {after, c.after_frame});
        EXPECT_EQ(changed, c.want);
        pc::FramePixels pixels = pc::Rasterise(before, c.before_frame);
        for (const CellRect& cells : changed)
            pc::RasteriseCells(after, c.after_frame, cells, pixels);
        EXPECT_TRUE(pixels == pc::Rasterise(after, c.after_frame));
    }
}

// A fade as the program makes it (the menu's colours scaled down a level each step, then up
// again) drawn cell by cell from frame to frame gives at each step the frame drawn whole, and
// a step that moves no colour the page shows draws nothing.
TEST(PictureChanges, AFadeDrawnFromItsChangesIsEachFrameDrawnWhole) {
    VideoState state = Fixture();
    const pc::ColourTable full = state.dac;
    pc::FramePixels kept = pc::Rasterise(state, 0);
    std::int64_t frame = 0;
    int cells_drawn = 0, steps_drawing_nothing = 0;
    for (int step = 0; step < 2 * 64; ++step) {
        const int level = step < 64 ? 63 - step : step - 64;
        VideoState next = state;
        for (int i = 0; i < 64; ++i) {
            const auto scaled = [&](std::uint8_t c) {
                return static_cast<std::uint8_t>(c * level / 63);
            };
            next.dac[i] = {scaled(full[i].red), scaled(full[i].green), scaled(full[i].blue)};
        }
        const std::vector<CellRect> changed =
            pc::picture::ChangedCells({state, frame}, {next, frame + 1});
        ++frame;
        for (const CellRect& cells : changed) {
            pc::RasteriseCells(next, frame, cells, kept);
            cells_drawn += cells.columns * cells.rows;
        }
        if (changed.empty()) ++steps_drawing_nothing;
        ASSERT_TRUE(kept == pc::Rasterise(next, frame)) << "level " << level;
        state = next;
    }
    // The bottom of the fade is black twice over, and the menu's blanks on black never change:
    // the steps draw well under the whole page each (a little over half of it, gaps included).
    EXPECT_GT(steps_drawing_nothing, 0);
    EXPECT_LT(cells_drawn, 2 * 64 * pc::kCells * 2 / 3);
}

}  // namespace
