#include <gtest/gtest.h>

#include <vector>

#include "harness.h"
#include "pc/bios_keys.h"
#include "screen/console.h"
#include "ui/cell_writer.h"
#include "ui/menu.h"

using pc::keys::Extended;
using testing_support::Harness;

namespace {

// Four items down the screen and across it, so the keys are seen to follow the item numbers
// rather than the layout.
ui::MenuRecord FourItems(std::uint8_t count = 4) {
    ui::MenuRecord m;
    const char* texts[] = {" one ", " second ", "3", " fourth item "};
    const std::uint8_t xs[] = {10, 40, 3, 60}, ys[] = {4, 4, 12, 20};
    for (int i = 0; i < 4; ++i) {
        m.Items[i] = texts[i];
        m.ItemX[i] = xs[i];
        m.ItemY[i] = ys[i];
    }
    m.Count = count;
    m.HighlightAttr = 0x121F;  // only the low bytes count
    m.NormalAttr = 0x3408;
    return m;
}

void Fill(Harness& h, std::uint8_t c, std::uint8_t attr) {
    for (int i = 0; i < pc::kPageBytes; i += 2) {
        h.machine.page[i] = c;
        h.machine.page[i + 1] = attr;
    }
}

// Item i shows its text, every cell in attr.
::testing::AssertionResult Shows(const Harness& h, const ui::MenuRecord& m, int i,
                                 std::uint8_t attr) {
    const auto& text = m.Items[i - 1];
    for (std::size_t k = 0; k < text.size(); ++k) {
        const int x = m.ItemX[i - 1] + static_cast<int>(k), y = m.ItemY[i - 1];
        if (h.Char(x, y) != text[k] || h.Attr(x, y) != attr)
            return ::testing::AssertionFailure() << "item " << i << " cell " << k;
    }
    return ::testing::AssertionSuccess();
}

TEST(Menu, KeysMoveTheHighlightAlongTheItems) {
    using namespace pc::keys;
    const std::uint16_t kLetter = CharacterKey('a'), kDigit = CharacterKey('1');
    const std::uint16_t kAltD = Extended(0x20), kAltBracket = Extended(0x1B);
    struct Case {
        std::uint8_t initial, count;
        std::vector<std::uint16_t> keys;
        std::uint8_t result;
        std::uint8_t current;  // highlighted at the end
    };
    const Case cases[] = {
        {1, 4, {kEnter}, 1, 1},
        {0, 4, {kEnter}, 1, 1},  // out of range: item 1
        {5, 4, {kEnter}, 1, 1},
        {255, 4, {kSpace}, 1, 1},
        {3, 4, {kEnter}, 3, 3},
        {2, 4, {kSpace}, 2, 2},
        {1, 4, {Extended(kScanRight), kEnter}, 2, 2},
        {1, 4, {Extended(kScanDown), Extended(kScanDown), kEnter}, 3, 3},
        {3, 4, {Extended(kScanLeft), kEnter}, 2, 2},
        {3, 4, {Extended(kScanUp), Extended(kScanUp), kSpace}, 1, 1},
        // No wrap at either end.
        {1, 4, {Extended(kScanUp), Extended(kScanLeft), kEnter}, 1, 1},
        {4, 4, {Extended(kScanDown), Extended(kScanRight), kEnter}, 4, 4},
        {1,
         4,
         {Extended(kScanRight), Extended(kScanRight), Extended(kScanRight), Extended(kScanRight),
          Extended(kScanRight), kEnter},
         4,
         4},
        {1, 4, {Extended(kScanEnd), kEnter}, 4, 4},
        {4, 4, {Extended(kScanHome), kEnter}, 1, 1},
        {1, 4, {Extended(kScanHome), kEnter}, 1, 1},
        {4, 4, {Extended(kScanEnd), kEnter}, 4, 4},
        {2, 4, {Extended(kScanEnd), Extended(kScanLeft), kEnter}, 3, 3},
        // Esc cancels from any item; the last highlight stays.
        {3, 4, {kEsc}, 0, 3},
        {1, 4, {Extended(kScanEnd), kEsc}, 0, 4},
        // Other keys: extended ones only redraw, ordinary ones are ignored; the second byte of
        // an extended key is never taken for Enter, Esc or Space.
        {2, 4, {Extended(kScanF1), Extended(kScanPgUp), Extended(kScanIns), kEnter}, 2, 2},
        {2, 4, {kAltD, kAltBracket, Extended(0x0D), kSpace}, 2, 2},
        {2, 4, {kLetter, kDigit, kTab, kBackspace, pc::KeyWord(0x0A, 0x24), kEnter}, 2, 2},
        // One item: only Enter, Space and Esc act.
        {1,
         1,
         {Extended(kScanDown), Extended(kScanRight), Extended(kScanEnd), Extended(kScanUp),
          Extended(kScanHome), kEnter},
         1,
         1},
        {3, 1, {kSpace}, 1, 1},
        {1, 1, {kEsc}, 0, 1},
    };
    for (const Case& c : cases) {
        Harness h;
        Fill(h, 0xB1, 0x47);
        screen::ConsoleGoto(33, 7);
        screen::ConsoleAttr = 0x5A;
        for (std::uint16_t k : c.keys) h.host.Press(k);
        const ui::MenuRecord menu = FourItems(c.count);
        std::uint8_t choice = c.initial;
        ui::RunMenu(menu, choice);
        const std::string what =
            "initial " + std::to_string(c.initial) + ", " + std::to_string(c.keys.size()) + " keys";
        EXPECT_EQ(choice, c.result) << what;
        EXPECT_TRUE(h.host.script_done()) << what;  // the menu read every key, no more
        for (int i = 1; i <= c.count; ++i)
            EXPECT_TRUE(Shows(h, menu, i, i == c.current ? 0x1F : 0x08)) << what;
        // Nothing of the menu's own outside the items, no cursor move, ConsoleAttr kept.
        for (int i = c.count + 1; i <= 4; ++i)
            EXPECT_EQ(h.Attr(menu.ItemX[i - 1], menu.ItemY[i - 1]), 0x47) << what;
        EXPECT_EQ(h.Attr(9, 4), 0x47) << what;
        EXPECT_EQ(h.Attr(15, 4), 0x47) << what;
        EXPECT_EQ(screen::ConsoleWhereX(), 33) << what;
        EXPECT_EQ(screen::ConsoleWhereY(), 7) << what;
        EXPECT_EQ(screen::ConsoleAttr, 0x5A) << what;
    }
}

// The highlight is drawn again after every extended key, even one that moves nothing, and never
// after an ordinary key that is ignored.
TEST(Menu, ExtendedKeysRedrawTheHighlightOrdinaryKeysDoNot) {
    struct Case {
        std::uint16_t key;
        bool redrawn;
    };
    const Case cases[] = {
        {Extended(pc::keys::kScanF1), true},
        {Extended(pc::keys::kScanUp), true},
        {Extended(pc::keys::kScanHome), true},
        {pc::keys::CharacterKey('x'), false},
        {pc::keys::kTab, false},
    };
    for (const Case& c : cases) {
        Harness h;
        const ui::MenuRecord menu = FourItems();
        // Something else paints over item 1 between the menu's drawing and the key.
        h.host.on_timer_tick = [&](std::int64_t tick) {
            if (tick == 2) ui::WriteCells(10, 4, "#####", 0x70);
        };
        h.host.PressAt(pc::Millis(500), c.key);
        h.host.PressAt(pc::Millis(900), pc::keys::kEnter);
        std::uint8_t choice = 1;
        ui::RunMenu(menu, choice);
        EXPECT_EQ(choice, 1);
        if (c.redrawn)
            EXPECT_TRUE(Shows(h, menu, 1, 0x1F)) << c.key;
        else
            EXPECT_EQ(h.Text(4, 10, 14), "#####") << c.key;
    }
}

TEST(Menu, OpeningDrawShowsEveryItemInTheNormalAttribute) {
    Harness h;
    Fill(h, 'x', 0x47);
    const ui::MenuRecord menu = FourItems(3);
    // The first key arrives once the menu waits: the page then shows its opening drawing.
    h.host.on_timer_tick = [&](std::int64_t tick) {
        if (tick != 1) return;
        EXPECT_TRUE(Shows(h, menu, 1, 0x08));
        EXPECT_TRUE(Shows(h, menu, 2, 0x1F));
        EXPECT_TRUE(Shows(h, menu, 3, 0x08));
        EXPECT_EQ(h.Attr(60, 20), 0x47);  // item 4 is not in use
    };
    h.host.PressAt(pc::Millis(200), pc::keys::kEsc);
    std::uint8_t choice = 2;
    ui::RunMenu(menu, choice);
    EXPECT_EQ(choice, 0);
}

}  // namespace
