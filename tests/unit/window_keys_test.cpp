#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "pc/bios_keys.h"
#include "pc/window/window_keys.h"

namespace {

using namespace pc::keys;
using pc::KeyWord;
using pc::window::AppendTextWords;
using pc::window::IsBreakKey;
using pc::window::KeyPressWord;

struct PressCase {
    const char* name;
    SDL_Keycode key;
    Uint16 mod;
    std::optional<std::uint16_t> word;
};

// Keys that give no text reach the program from their key codes; keys that type text give
// nothing here (their text event types them), whatever modifiers are held.
TEST(WindowKeys, KeyPressesGiveTheBiosWords) {
    const PressCase cases[] = {
        {"Enter", SDLK_RETURN, KMOD_NONE, kEnter},
        {"keypad Enter", SDLK_KP_ENTER, KMOD_NUM, kEnter},
        {"Esc", SDLK_ESCAPE, KMOD_NONE, kEsc},
        {"Backspace", SDLK_BACKSPACE, KMOD_NONE, kBackspace},
        {"Tab", SDLK_TAB, KMOD_NONE, kTab},
        {"Shift+Tab", SDLK_TAB, KMOD_LSHIFT, Extended(0x0F)},
        {"Up", SDLK_UP, KMOD_NONE, Extended(kScanUp)},
        {"Down", SDLK_DOWN, KMOD_NONE, Extended(kScanDown)},
        {"Left", SDLK_LEFT, KMOD_NONE, Extended(kScanLeft)},
        {"Right", SDLK_RIGHT, KMOD_NONE, Extended(kScanRight)},
        {"Home", SDLK_HOME, KMOD_NONE, Extended(kScanHome)},
        {"End", SDLK_END, KMOD_NONE, Extended(kScanEnd)},
        {"PgUp", SDLK_PAGEUP, KMOD_NONE, Extended(kScanPgUp)},
        {"PgDn", SDLK_PAGEDOWN, KMOD_NONE, Extended(kScanPgDn)},
        {"Ins", SDLK_INSERT, KMOD_NONE, Extended(kScanIns)},
        {"Del", SDLK_DELETE, KMOD_NONE, Extended(kScanDel)},
        {"Shift+Up", SDLK_UP, KMOD_RSHIFT, Extended(kScanUp)},
        {"keypad 8, Num Lock off", SDLK_KP_8, KMOD_NONE, Extended(kScanUp)},
        {"keypad 1, Num Lock off", SDLK_KP_1, KMOD_NONE, Extended(kScanEnd)},
        {"keypad 0, Num Lock off", SDLK_KP_0, KMOD_NONE, Extended(kScanIns)},
        {"keypad ., Num Lock off", SDLK_KP_PERIOD, KMOD_NONE, Extended(kScanDel)},
        {"keypad 8, Num Lock on: text", SDLK_KP_8, KMOD_NUM, std::nullopt},
        {"F1", SDLK_F1, KMOD_NONE, Extended(kScanF1)},
        {"F10", SDLK_F10, KMOD_NONE, Extended(kScanF10)},
        {"F11: the window's own", SDLK_F11, KMOD_NONE, std::nullopt},
        {"Ctrl+A", SDLK_a, KMOD_LCTRL, KeyWord(0x01, 0x1E)},
        {"Ctrl+Z", SDLK_z, KMOD_RCTRL, KeyWord(0x1A, 0x2C)},
        {"Ctrl+Alt+A: AltGr on some layouts", SDLK_a, KMOD_LCTRL | KMOD_RALT, std::nullopt},
        {"a: text", SDLK_a, KMOD_NONE, std::nullopt},
        {"Shift+a: text", SDLK_a, KMOD_LSHIFT, std::nullopt},
        {"space: text", SDLK_SPACE, KMOD_NONE, std::nullopt},
        {"Shift alone", SDLK_LSHIFT, KMOD_LSHIFT, std::nullopt},
        {"Print Screen", SDLK_PRINTSCREEN, KMOD_NONE, std::nullopt},
    };
    for (const PressCase& c : cases) EXPECT_EQ(KeyPressWord(c.key, c.mod), c.word) << c.name;
}

TEST(WindowKeys, CtrlCAndCtrlBreakAreTheBreakKey) {
    EXPECT_TRUE(IsBreakKey(SDLK_c, KMOD_LCTRL));
    EXPECT_TRUE(IsBreakKey(SDLK_c, KMOD_RCTRL | KMOD_LSHIFT));
    EXPECT_TRUE(IsBreakKey(SDLK_PAUSE, KMOD_LCTRL));
    EXPECT_TRUE(IsBreakKey(SDLK_CANCEL, KMOD_RCTRL));
    EXPECT_FALSE(IsBreakKey(SDLK_c, KMOD_NONE));
    EXPECT_FALSE(IsBreakKey(SDLK_PAUSE, KMOD_NONE));
    EXPECT_FALSE(IsBreakKey(SDLK_d, KMOD_LCTRL));
}

std::vector<std::uint16_t> Typed(std::string_view utf8) {
    std::vector<std::uint16_t> words;
    AppendTextWords(utf8, words);
    return words;
}

// Text arrives as UTF-8 and is typed as code page 437 bytes: letters a US keyboard has keep
// their scan codes, the others come with scan code 0; characters without a byte come as their
// nearest letters or are dropped, and a broken sequence costs only itself.
TEST(WindowKeys, TextIsTypedAsCodePage437) {
    struct TextCase {
        std::string_view utf8;
        std::vector<std::uint16_t> words;
    };
    const TextCase cases[] = {
        {"a", {KeyWord('a', 0x1E)}},
        {"A", {KeyWord('A', 0x1E)}},
        {"?", {KeyWord('?', 0x35)}},
        {" ", {kSpace}},
        {"\xC3\xA9", {KeyWord(0x82, 0)}},      // é
        {"\xC3\xBC", {KeyWord(0x81, 0)}},      // ü
        {"\xC3\x9F", {KeyWord(0xE1, 0)}},      // ß
        {"\xE2\x96\x88", {KeyWord(0xDB, 0)}},  // full block
        {"\xC5\x81", {KeyWord('L', 0x26)}},    // Ł: the nearest letter
        {"\xF0\x9F\x98\x80", {}},              // an emoji: no byte
        {"M\xC3\xBCnchen",
         {KeyWord('M', 0x32), KeyWord(0x81, 0), KeyWord('n', 0x31), KeyWord('c', 0x2E),
          KeyWord('h', 0x23), KeyWord('e', 0x12), KeyWord('n', 0x31)}},
        {"\xC3(", {KeyWord('(', 0x0A)}},  // cut short before an ASCII character
        {"\x80x", {KeyWord('x', 0x2D)}},  // a lone continuation byte
        {"\xE2\x96", {}},                 // cut short at the end
    };
    for (const TextCase& c : cases) EXPECT_EQ(Typed(c.utf8), c.words) << c.utf8;
}

}  // namespace
