#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "pc/bios_keys.h"
#include "pc/clock.h"
#include "screen/console.h"
#include "ui/input_field.h"

using namespace pc::keys;
using namespace testing_support;
using namespace ui;
using screen::ConsoleAttr;

namespace {

// These three carry the characters of Backspace, Enter and Esc with the scan codes of the H, M and
// [ keys. The field has to go by the character byte, or they wouldn't work as those keys.
constexpr std::uint16_t kCtrlH = pc::KeyWord(0x08, 0x23);
constexpr std::uint16_t kCtrlM = pc::KeyWord(0x0D, 0x32);
constexpr std::uint16_t kCtrlBracket = pc::KeyWord(0x1B, 0x1A);
// 7Fh is expected to be typed as a character here, not to erase one.
constexpr std::uint16_t kCtrlBackspace = pc::KeyWord(0x7F, 0x0E);

// The scan code is left 0, so a '\r' made here ends an edit by its character alone.
std::uint16_t Key(unsigned char c) {
    return pc::KeyWord(c, 0);
}

std::vector<std::uint16_t> Keys(std::string_view text) {
    std::vector<std::uint16_t> keys;
    for (unsigned char c : text) keys.push_back(Key(c));
    return keys;
}
// Lets a row join typed text and special keys in one expression. `a` is a copy, so appending
// leaves the caller's list alone.
std::vector<std::uint16_t> operator+(std::vector<std::uint16_t> a,
                                     const std::vector<std::uint16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(InputField, Keys) {
    struct Case {
        const char* what;
        std::string initial;
        int max_length;
        std::vector<std::uint16_t> keys;
        std::string text;
        // What EditField returns: true when Esc ended the edit, false for Enter. The text typed so
        // far is kept either way.
        bool escaped;
    };
    // Each row ends with Enter, Esc or a Ctrl key equal to one of them, as the edit goes on until
    // it reads one. A full field drops a key for good: with room for 2, "abc" leaves "ab",
    // Backspace leaves "a", 'd' fits and 'e' is lost, giving "ad". Text given at the start counts
    // towards the length too.
    const Case cases[] = {
        {"typed text", "", 10, Keys("abc") + Keys("\r"), "abc", false},
        {"nothing fits a zero-length field", "", 0, Keys("abc\r"), "", false},
        {"Enter at once", "", 5, {kEnter}, "", false},
        {"Backspace on empty", "", 5, {kBackspace, kBackspace, Key('x'), kEnter}, "x", false},
        {"Backspace removes the last", "", 5,
         Keys("ab") + std::vector{kBackspace, kBackspace, kBackspace} + Keys("c\r"), "c", false},
        {"full: the rest is dropped", "", 2, Keys("abcd\r"), "ab", false},
        {"full, Backspace frees a place", "", 2,
         Keys("abc") + std::vector{kBackspace} + Keys("de\r"), "ad", false},
        {"Esc keeps the text", "", 10, Keys("xy") + std::vector{kEsc}, "xy", true},
        {"Esc at once", "", 10, {kEsc}, "", true},
        // Neither byte of an extended key is ever taken: Up's scan code would be 'H', F1's ';'.
        {"extended keys", "", 10,
         Keys("a") +
             std::vector{Extended(kScanUp), Extended(kScanLeft), Extended(kScanRight),
                         Extended(kScanHome), Extended(kScanEnd), Extended(kScanF1),
                         Extended(kScanPgUp), Extended(kScanDown)} +
             Keys("b\r"),
         "ab", false},
        {"every byte from 20h up", "", 10, Keys(" \x7F\x80\x82\xE1\xFF~") + std::vector{kEnter},
         " \x7F\x80\x82\xE1\xFF~", false},
        {"Ctrl+Backspace gives 7Fh", "", 10, {kCtrlBackspace, kEnter}, "\x7F", false},
        {"control bytes are ignored", "", 10,
         std::vector{kTab, Key(0x01), Key(0x0A), Key(0x1F), Key(0x07)} + Keys("z\r"), "z", false},
        {"Ctrl+H is Backspace", "", 10, Keys("ab") + std::vector{kCtrlH, kEnter}, "a", false},
        {"Ctrl+M is Enter", "", 10, Keys("ab") + std::vector{kCtrlM}, "ab", false},
        {"Ctrl+[ is Esc", "", 10, Keys("ab") + std::vector{kCtrlBracket}, "ab", true},
        {"initial text is edited", "ab", 3,
         Keys("cd") + std::vector{kBackspace, kBackspace, kBackspace, kEnter}, "", false},
    };
    for (const Case& c : cases) {
        // A new machine for each row, so no key left unread reaches the next one.
        Harness h;
        for (std::uint16_t k : c.keys) h.host.Press(k);
        InputField field;
        SetupField(field, BoundedString(c.initial), 5, 7, 0x1E,
                   static_cast<std::uint8_t>(c.max_length), "");
        EXPECT_EQ(EditField(field), c.escaped) << c.what;
        EXPECT_EQ(field.Text.str(), c.text) << c.what;
    }
}

TEST(InputField, DrawsPromptTextAndBarAndGivesTheAttributeBack) {
    Harness h;
    screen::ConsoleClear();
    // The prompt should appear in this attribute, and the edit must put it back after drawing the
    // text in 3Fh.
    ConsoleAttr = 0x07;
    InputField field;
    // The six characters of the prompt fill columns 3 to 8, so the text starts at 9 and its bar of
    // six cells ends at 14.
    SetupField(field, "hi", 3, 4, 0x3F, 6, "Name: ");
    h.host.Type("x");
    h.host.Press(kEnter);
    EXPECT_FALSE(EditField(field));
    EXPECT_EQ(ConsoleAttr, 0x07);
    EXPECT_EQ(field.Text.str(), "hix");

    EXPECT_EQ(h.Text(4, 3, 8), "Name: ");
    EXPECT_EQ(h.Text(4, 9, 14), "hix   ");
    for (int x = 3; x <= 8; ++x) EXPECT_EQ(h.Attr(x, 4), 0x07) << x;   // the prompt
    for (int x = 9; x <= 14; ++x) EXPECT_EQ(h.Attr(x, 4), 0x3F) << x;  // text and bar
    EXPECT_EQ(h.Attr(15, 4), 0x07);                                    // nothing past the field
    EXPECT_EQ(h.Attr(2, 4), 0x07);
    // Three characters from column 9 put it at 9 + 3.
    EXPECT_EQ(screen::ConsoleWhereX(), 12);  // the insertion point
    EXPECT_EQ(screen::ConsoleWhereY(), 4);
}

// The prompt is drawn when the edit starts and never again; the text is redrawn at every key.
TEST(InputField, PromptIsDrawnOnce) {
    Harness h;
    screen::ConsoleClear();
    // Takes the place of the harness's music tick. It spoils the prompt and the field while the
    // edit waits for 'a', so whatever is drawn afterwards shows up against the Zs.
    h.host.on_timer_tick = [&](std::int64_t tick) {
        if (tick != 2) return;
        for (int x = 1; x <= 12; ++x) h.machine.page[pc::CellOffset(x, 3)] = 'Z';
    };
    h.host.PressAt(h.host.Now() + pc::Millis(500), Key('a'));
    // The 100 ms after 'a' let the spinner draw again, which is why column 10 is left out of the
    // checks below.
    h.host.PressAt(h.host.Now() + pc::Millis(600), kEnter);
    InputField field;
    SetupField(field, "", 1, 3, 0x3F, 4, "Prompt: ");
    EditField(field);
    EXPECT_EQ(h.Text(3, 1, 9), "ZZZZZZZZa");  // the spinner stands in column 10
    // Blank again, so the key redrew the whole bar and not just the typed letter.
    EXPECT_EQ(h.Text(3, 11, 12), "  ");
}

TEST(InputField, EmptyPromptWritesNothingAndTheTextStartsAtX) {
    Harness h;
    // Set before the clear, so the blank cells on both sides of the field hold 4Eh and a bar one
    // cell too wide would show.
    screen::ConsoleAttr = 0x4E;
    screen::ConsoleClear();
    InputField field;
    SetupField(field, "", 16, 21, 0x3F, 3, "");
    h.host.Type("ab\r");
    EditField(field);
    EXPECT_EQ(h.Text(21, 15, 19), " ab  ");
    EXPECT_EQ(h.Attr(15, 21), 0x4E);
    EXPECT_EQ(h.Attr(16, 21), 0x3F);
    EXPECT_EQ(h.Attr(18, 21), 0x3F);
    EXPECT_EQ(h.Attr(19, 21), 0x4E);
}

TEST(InputField, ZeroLengthFieldShowsNoBar) {
    Harness h;
    screen::ConsoleClear();
    InputField field;
    SetupField(field, "", 10, 5, 0x3F, 0, "");
    h.host.Type("abc\r");
    EditField(field);
    EXPECT_EQ(h.Attr(10, 5), 0x07);
    EXPECT_EQ(h.Text(5), std::string(80, ' '));
}

// The spinner turns every 100 ms while nothing is typed, starting at once with no wait.
TEST(InputField, SpinnerTurnsEvery100MsAndCarriesOnToTheNextField) {
    Harness h;
    // The position outlasts an edit, so the frames can be counted only from a known start.
    ResetSpinner();
    screen::ConsoleClear();
    const pc::Time start = h.host.Now();
    h.host.PressAt(start + pc::Millis(350), Key('a'));
    h.host.PressAt(start + pc::Millis(360), kEnter);

    InputField field;
    SetupField(field, "", 10, 5, 0x3F, 4, "");
    EditField(field);
    // Frames FAh 04h FEh FAh were drawn at 0, 100, 200 and 300 ms; the key was seen at 400.
    EXPECT_EQ(SpinnerIndex, 2);
    // Enter, pressed at 360, was waiting by then: it was read with nothing more drawn.
    EXPECT_EQ(h.host.Now(), start + pc::Millis(400));
    EXPECT_EQ(h.Text(5, 10, 13), "a   ");  // the redraw covered the spinner cell

    std::vector<std::uint8_t> seen;  // the spinner cell in every frame shown
    // A spinner frame stays up over several recorded frames, so only changes are kept. The 'a' is
    // missing from the list because the edit ended at the moment it was drawn.
    for (const pc::headless::Frame& f : h.host.frames()) {
        const std::uint8_t c = f.page[pc::CellOffset(10, 5)];
        if (seen.empty() || seen.back() != c) seen.push_back(c);
    }
    EXPECT_EQ(seen, (std::vector<std::uint8_t>{0xFA, 0x04, 0xFE, 0xFA}));

    // The next field goes on with the diamond, and leaves its last frame behind the text.
    const pc::Time second = h.host.Now();
    // Seen at 200 ms, when the second wait ends, so two frames are drawn.
    h.host.PressAt(second + pc::Millis(150), kEnter);
    SetupField(field, "xy", 10, 6, 0x3F, 4, "");
    EditField(field);
    EXPECT_EQ(h.Char(12, 6), 0xFE);  // 04h at once, FEh at 100 ms
    EXPECT_EQ(h.Attr(12, 6), 0x3F);
    // Two steps on from 2 in a cycle of three frames.
    EXPECT_EQ(SpinnerIndex, 1);
    EXPECT_EQ(screen::ConsoleWhereX(), 12);
}

TEST(InputField, SpinnerSitsJustOutsideAFullField) {
    Harness h;
    ResetSpinner();
    screen::ConsoleClear();
    // Comes before the first turn at 100 ms, so FAh is the only frame drawn.
    h.host.PressAt(h.host.Now() + pc::Millis(50), kEnter);
    InputField field;
    SetupField(field, "abc", 10, 5, 0x3F, 3, "");
    EditField(field);
    // The text fills columns 10 to 12, which leaves the insertion point, and the spinner with it,
    // one cell past the bar.
    EXPECT_EQ(h.Text(5, 10, 13), "abc\xFA");
    EXPECT_EQ(h.Attr(13, 5), 0x3F);
}

}  // namespace
