#include "pc/line/windows/console_keys.h"

#include <algorithm>
#include <optional>
#include <string>

#include "pc/bios_keys.h"
#include "pc/cp437.h"
#include "pc/desktop_keys/key_names.h"

namespace pc::line {
namespace {

using desktop_keys::Named;
using namespace pc::keys;

struct NamedKey {
    WORD code;
    Named name;
};
// With Num Lock off, the keypad's keys come as the cursor keys' codes; with it on, as digits.
constexpr NamedKey kNamedKeys[] = {
    {VK_RETURN, Named::kEnter}, {VK_ESCAPE, Named::kEsc},  {VK_BACK, Named::kBackspace},
    {VK_TAB, Named::kTab},      {VK_UP, Named::kUp},       {VK_DOWN, Named::kDown},
    {VK_LEFT, Named::kLeft},    {VK_RIGHT, Named::kRight}, {VK_HOME, Named::kHome},
    {VK_END, Named::kEnd},      {VK_PRIOR, Named::kPgUp},  {VK_NEXT, Named::kPgDn},
    {VK_INSERT, Named::kIns},   {VK_DELETE, Named::kDel},
};

std::optional<Named> NameOf(WORD code) {
    for (const NamedKey& k : kNamedKeys)
        if (k.code == code) return k.name;
    if (code >= VK_F1 && code <= VK_F10)
        return static_cast<Named>(static_cast<int>(Named::kF1) + (code - VK_F1));
    return std::nullopt;
}

// The one key event's keys, once.
void KeysOf(const KEY_EVENT_RECORD& key, char32_t c, std::vector<KeyEvent>& out) {
    const WORD code = key.wVirtualKeyCode;
    const DWORD state = key.dwControlKeyState;
    const bool shift = state & SHIFT_PRESSED;
    const bool ctrl = state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED);
    const bool alt = state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED);
    if (const std::optional<Named> name = NameOf(code)) {
        out.push_back({false, desktop_keys::NamedKeyWord(*name, shift)});
        return;
    }
    // F11 and F12, which a desktop's window keeps for itself, are the program's here, as on a
    // terminal's line.
    if (code == VK_F11 || code == VK_F12) {
        out.push_back({false, Extended(code == VK_F11 ? kScanF11 : kScanF12)});
        return;
    }
    // Ctrl with a letter: Ctrl+C breaks and Ctrl+Z asks to suspend, as on a terminal's line
    // (Ctrl+C comes here only where the console leaves it to the program); AltGr, which is
    // Ctrl with Alt, types the layout's character instead.
    if (ctrl && !alt && code >= 'A' && code <= 'Z') {
        if (code == 'C')
            out.push_back({true, 0});
        else if (code == 'Z')
            out.push_back({false, 0, true});
        else if (const auto word = desktop_keys::ControlLetterWord(char(code - 'A' + 'a'), false))
            out.push_back({false, *word});
        return;
    }
    // Alt with a letter gives the letter's scan code and no character, as the PC's keyboard
    // does; Alt with any other key types nothing the program uses.
    if (alt && !ctrl) {
        if (code >= 'A' && code <= 'Z')
            out.push_back({false, Extended(CharacterKey(code - 'A' + 'a') >> 8)});
        return;
    }
    if (c < 0x20) return;
    std::string utf8;
    AppendUtf8(utf8, c);
    std::vector<std::uint16_t> words;
    desktop_keys::AppendTextWords(utf8, words);
    for (const std::uint16_t word : words) out.push_back({false, word});
}

}  // namespace

void ConsoleKeys::Take(const KEY_EVENT_RECORD& key, std::vector<KeyEvent>& out) {
    const wchar_t unit = key.uChar.UnicodeChar;
    // A character typed as Alt with its code on the keypad comes with Alt's release.
    const bool alt_code = !key.bKeyDown && key.wVirtualKeyCode == VK_MENU && unit != 0;
    if (!key.bKeyDown && !alt_code) return;
    char32_t c = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        high_surrogate_ = unit;
        return;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        if (high_surrogate_ == 0) return;
        c = 0x10000 + ((char32_t(high_surrogate_) - 0xD800) << 10) + (unit - 0xDC00);
    }
    high_surrogate_ = 0;
    if (alt_code) {
        KEY_EVENT_RECORD typed{};
        typed.bKeyDown = TRUE;
        typed.uChar.UnicodeChar = unit;
        KeysOf(typed, c, out);
        return;
    }
    for (WORD i = 0; i < std::max<WORD>(key.wRepeatCount, 1); ++i) KeysOf(key, c, out);
}

}  // namespace pc::line
