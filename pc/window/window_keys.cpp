#include "pc/window/window_keys.h"

#include "pc/bios_keys.h"
#include "pc/cp437.h"

namespace pc::window {

namespace {

struct NamedKey {
    SDL_Keycode key;
    std::uint16_t word;
};
constexpr NamedKey kNamedKeys[] = {
    {SDLK_RETURN, keys::kEnter},
    {SDLK_KP_ENTER, keys::kEnter},
    {SDLK_ESCAPE, keys::kEsc},
    {SDLK_BACKSPACE, keys::kBackspace},
    {SDLK_TAB, keys::kTab},
    {SDLK_UP, keys::Extended(keys::kScanUp)},
    {SDLK_DOWN, keys::Extended(keys::kScanDown)},
    {SDLK_LEFT, keys::Extended(keys::kScanLeft)},
    {SDLK_RIGHT, keys::Extended(keys::kScanRight)},
    {SDLK_HOME, keys::Extended(keys::kScanHome)},
    {SDLK_END, keys::Extended(keys::kScanEnd)},
    {SDLK_PAGEUP, keys::Extended(keys::kScanPgUp)},
    {SDLK_PAGEDOWN, keys::Extended(keys::kScanPgDn)},
    {SDLK_INSERT, keys::Extended(keys::kScanIns)},
    {SDLK_DELETE, keys::Extended(keys::kScanDel)},
};

// The keypad's second meaning while Num Lock is off; with it on, the digits come as text.
constexpr NamedKey kKeypadKeys[] = {
    {SDLK_KP_8, keys::Extended(keys::kScanUp)},   {SDLK_KP_2, keys::Extended(keys::kScanDown)},
    {SDLK_KP_4, keys::Extended(keys::kScanLeft)}, {SDLK_KP_6, keys::Extended(keys::kScanRight)},
    {SDLK_KP_7, keys::Extended(keys::kScanHome)}, {SDLK_KP_1, keys::Extended(keys::kScanEnd)},
    {SDLK_KP_9, keys::Extended(keys::kScanPgUp)}, {SDLK_KP_3, keys::Extended(keys::kScanPgDn)},
    {SDLK_KP_0, keys::Extended(keys::kScanIns)},  {SDLK_KP_PERIOD, keys::Extended(keys::kScanDel)},
};

constexpr std::uint8_t kScanBackTab = 0x0F;

// Decodes one UTF-8 character at the front of `s`, 0 for a malformed one; `s` moves past it.
char32_t TakeCodePoint(std::string_view& s) {
    const auto lead = static_cast<unsigned char>(s.front());
    const int length = lead < 0x80           ? 1
                       : (lead >> 5) == 0x6  ? 2
                       : (lead >> 4) == 0xE  ? 3
                       : (lead >> 3) == 0x1E ? 4
                                             : 0;
    if (length == 0 || static_cast<int>(s.size()) < length) {
        s.remove_prefix(1);
        return 0;
    }
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) {
            s.remove_prefix(i);
            return 0;
        }
        c = c << 6 | (b & 0x3F);
    }
    s.remove_prefix(length);
    return c;
}

}  // namespace

bool IsBreakKey(SDL_Keycode key, Uint16 mod) {
    return (mod & KMOD_CTRL) && (key == SDLK_c || key == SDLK_PAUSE || key == SDLK_CANCEL);
}

std::optional<std::uint16_t> KeyPressWord(SDL_Keycode key, Uint16 mod) {
    if (key == SDLK_TAB && (mod & KMOD_SHIFT)) return keys::Extended(kScanBackTab);
    for (const NamedKey& k : kNamedKeys)
        if (k.key == key) return k.word;
    if (!(mod & KMOD_NUM))
        for (const NamedKey& k : kKeypadKeys)
            if (k.key == key) return k.word;
    if (key >= SDLK_F1 && key <= SDLK_F10)
        return keys::Extended(static_cast<std::uint8_t>(keys::kScanF1 + (key - SDLK_F1)));
    // Ctrl+letter types no text: the BIOS gives the control character 01h-1Ah.
    if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT) && key >= SDLK_a && key <= SDLK_z)
        return keys::CharacterKey(static_cast<std::uint8_t>(key - SDLK_a + 1));
    return std::nullopt;
}

void AppendTextWords(std::string_view utf8, std::vector<std::uint16_t>& out) {
    while (!utf8.empty()) {
        const char32_t c = TakeCodePoint(utf8);
        if (c == 0) continue;
        if (const auto byte = UnicodeToCp437(c)) out.push_back(keys::CharacterKey(*byte));
    }
}

}  // namespace pc::window
