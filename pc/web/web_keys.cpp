/*
 * Turns a browser's key name and the modifiers held with it into a BIOS key word: the table of
 * named keys is searched first, then Ctrl with a letter is tried, and anything else yields no
 * word.
 */
#include "pc/web/web_keys.h"

#include "pc/desktop_keys/key_names.h"

namespace pc::web {

namespace {

using desktop_keys::Named;

struct NamedKey {
    std::string_view key;
    Named name;
};
// Browsers give the keypad's second meaning (Num Lock off) under these names too.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", Named::kEnter},
    {"Escape", Named::kEsc},
    {"Backspace", Named::kBackspace},
    {"Tab", Named::kTab},
    {"ArrowUp", Named::kUp},
    {"ArrowDown", Named::kDown},
    {"ArrowLeft", Named::kLeft},
    {"ArrowRight", Named::kRight},
    {"Home", Named::kHome},
    {"End", Named::kEnd},
    {"PageUp", Named::kPgUp},
    {"PageDown", Named::kPgDn},
    {"Insert", Named::kIns},
    {"Delete", Named::kDel},
    {"F1", Named::kF1},
    {"F2", Named::kF2},
    {"F3", Named::kF3},
    {"F4", Named::kF4},
    {"F5", Named::kF5},
    {"F6", Named::kF6},
    {"F7", Named::kF7},
    {"F8", Named::kF8},
    {"F9", Named::kF9},
    {"F10", Named::kF10},
};

// The letter of a one-letter key name, in lower case; 0 for any other name.
char Letter(std::string_view key) {
    // Also keeps front() from being called on an empty name.
    if (key.size() != 1) return 0;
    const char c = key.front();
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    return c >= 'a' && c <= 'z' ? c : 0;
}

}  // namespace

// KeyPressWord does not exclude Ctrl+C, so a caller that wants it as a break must ask here first.
bool IsBreakKey(std::string_view key, Modifiers mods) {
    return mods.ctrl && (Letter(key) == 'c' || key == "Cancel" || key == "Pause");
}

std::optional<std::uint16_t> KeyPressWord(std::string_view key, Modifiers mods) {
    // Only Shift is passed on, so Ctrl+Home gives the same word as Home.
    for (const NamedKey& k : kNamedKeys)
        if (k.key == key) return desktop_keys::NamedKeyWord(k.name, mods.shift);
    const char letter = Letter(key);
    // Letter() has folded the case, so Ctrl+Shift+V ("V") is left out too; Ctrl+1 has letter 0 and
    // gives no word.
    if (mods.ctrl && letter && letter != 'v')
        return desktop_keys::ControlLetterWord(letter, mods.alt);
    return std::nullopt;
}

}  // namespace pc::web
