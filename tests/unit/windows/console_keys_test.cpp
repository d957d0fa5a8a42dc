// A console's key events as the keys a terminal's line gives: what a Windows console delivers
// for each key, as conhost and Windows Terminal fill the event in.
#include "pc/line/windows/console_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/bios_keys.h"

namespace pc::line {
namespace {

using namespace pc::keys;

KEY_EVENT_RECORD Key(bool down, WORD code, wchar_t c, DWORD state = 0, WORD repeat = 1) {
    KEY_EVENT_RECORD key{};
    key.bKeyDown = down;
    key.wVirtualKeyCode = code;
    key.uChar.UnicodeChar = c;
    key.dwControlKeyState = state;
    key.wRepeatCount = repeat;
    return key;
}
// The defaults describe a plain key struck once: no modifier held and a repeat count of 1.
KEY_EVENT_RECORD Press(WORD code, wchar_t c, DWORD state = 0, WORD repeat = 1) {
    return Key(true, code, c, state, repeat);
}

// An ordinary key: the first member is false, unlike kBreak's, and the third, which kSuspend sets,
// is left at its default.
KeyEvent Word(std::uint16_t word) {
    return {false, word};
}

// One ConsoleKeys takes the whole sequence, so what it keeps between events, such as the first
// half of a surrogate pair, carries over within a case and never into the next one. Take appends
// to the list, and one event may add no key, one or several: a repeat count of 3 adds three, and
// the euro sign adds the letters E, U and R.
std::vector<KeyEvent> Keys(const std::vector<KEY_EVENT_RECORD>& events) {
    ConsoleKeys console;
    std::vector<KeyEvent> keys;
    for (const KEY_EVENT_RECORD& event : events) console.Take(event, keys);
    return keys;
}

// The expected keys are the complete output in order, so an empty list means the events must give
// nothing. The text names the case when it fails.
struct Case {
    std::string what;
    std::vector<KEY_EVENT_RECORD> events;
    std::vector<KeyEvent> keys;
};

TEST(ConsoleKeys, EachKeyIsTheKeyATerminalsLineGives) {
    const KeyEvent kBreak{true, 0};
    const KeyEvent kSuspend{false, 0, true};
    // AltGr arrives as right Alt together with left Ctrl, so those events must go by their
    // character and be taken neither for Ctrl nor for Alt with a letter. In the keypad case the
    // digits pressed under Alt must give no keys of their own; the one key comes from the release
    // of VK_MENU, though other releases give nothing. In the last case the halves come in the
    // wrong order: 0xDE00 has no first half before it, and 0xD83D is followed by a plain b, so
    // both go and the b stays.
    const std::vector<Case> cases = {
        {"arrows, with or without modifiers",
         {Press(VK_UP, 0), Press(VK_LEFT, 0, SHIFT_PRESSED), Press(VK_DOWN, 0, LEFT_ALT_PRESSED)},
         {Word(Extended(kScanUp)), Word(Extended(kScanLeft)), Word(Extended(kScanDown))}},
        {"Esc, at once", {Press(VK_ESCAPE, 0x1B)}, {Word(kEsc)}},
        {"Enter, also the keypad's",
         {Press(VK_RETURN, '\r'), Press(VK_RETURN, '\r', ENHANCED_KEY)},
         {Word(kEnter), Word(kEnter)}},
        {"Backspace and Delete",
         {Press(VK_BACK, 0x08), Press(VK_DELETE, 0)},
         {Word(kBackspace), Word(Extended(kScanDel))}},
        {"Tab and Shift+Tab",
         {Press(VK_TAB, '\t'), Press(VK_TAB, '\t', SHIFT_PRESSED)},
         {Word(kTab), Word(Extended(0x0F))}},
        {"F1, F10, F11 and F12",
         {Press(VK_F1, 0), Press(VK_F10, 0), Press(VK_F11, 0), Press(VK_F12, 0)},
         {Word(Extended(kScanF1)), Word(Extended(kScanF10)), Word(Extended(kScanF11)),
          Word(Extended(kScanF12))}},
        {"Ctrl with a letter",
         {Press('A', 0x01, LEFT_CTRL_PRESSED), Press('Q', 0x11, RIGHT_CTRL_PRESSED)},
         {Word(CharacterKey(0x01)), Word(CharacterKey(0x11))}},
        {"Ctrl+C breaks and Ctrl+Z suspends, as on a terminal",
         {Press('C', 0x03, LEFT_CTRL_PRESSED), Press('Z', 0x1A, LEFT_CTRL_PRESSED)},
         {kBreak, kSuspend}},
        {"Alt with a letter: the letter's scan code",
         {Press('X', 'x', LEFT_ALT_PRESSED)},
         {Word(Extended(0x2D))}},
        {"AltGr letters of a German layout: @ and the euro sign",
         {Press('Q', '@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED),
          Press('E', L'\u20AC', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED)},
         {Word(CharacterKey('@')), Word(CharacterKey('E')), Word(CharacterKey('U')),
          Word(CharacterKey('R'))}},
        {"shifted and accented letters",
         {Press('A', 'A', SHIFT_PRESSED), Press(VK_OEM_1, L'\u00E9')},
         {Word(CharacterKey('A')), Word(KeyWord(0x82, 0))}},
        {"a held key's repeats",
         {Press('A', 'a', 0, 3)},
         {Word(CharacterKey('a')), Word(CharacterKey('a')), Word(CharacterKey('a'))}},
        {"releases, and modifiers alone, give nothing",
         {Key(false, VK_UP, 0), Key(false, 'A', 'a'), Press(VK_SHIFT, 0), Press(VK_CONTROL, 0),
          Press(VK_CAPITAL, 0)},
         {}},
        {"Alt with a code on the keypad: the character at Alt's release",
         {Press(VK_MENU, 0, LEFT_ALT_PRESSED), Press(VK_NUMPAD1, 0, LEFT_ALT_PRESSED),
          Press(VK_NUMPAD3, 0, LEFT_ALT_PRESSED), Key(false, VK_MENU, L'\u00E9')},
         {Word(KeyWord(0x82, 0))}},
        // A character beyond the first plane comes as its two halves: one character, which the
        // page has no glyph for, and the keys after it as ever.
        {"a surrogate pair is one character",
         {Press(0, 0xD83D), Press(0, 0xDE00), Press('B', 'b')},
         {Word(CharacterKey('b'))}},
        {"a half of a pair alone is dropped",
         {Press(0, 0xDE00), Press(0, 0xD83D), Press('B', 'b')},
         {Word(CharacterKey('b'))}},
    };
    // EXPECT rather than ASSERT, so that one failing case does not hide those after it. Comparing
    // whole vectors also catches surplus and missing keys.
    for (const Case& c : cases) EXPECT_EQ(Keys(c.events), c.keys) << c.what;
}

}  // namespace
}  // namespace pc::line
