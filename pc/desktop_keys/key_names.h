#pragma once
// Keys as a keyboard names them, and typed text, turned into BIOS words: the one mapping that
// every host with a keyboard of its own (the window, the browser page, a Windows console) calls
// with its own names for the keys. Keys that type text come as text, so the layout, dead keys
// and input methods of the desktop apply; the keys below give no text.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pc::desktop_keys {

enum class Named {
    kEnter,
    kEsc,
    kBackspace,
    kTab,
    kUp,
    kDown,
    kLeft,
    kRight,
    kHome,
    kEnd,
    kPgUp,
    kPgDn,
    kIns,
    kDel,
    kF1,
    kF2,
    kF3,
    kF4,
    kF5,
    kF6,
    kF7,
    kF8,
    kF9,
    kF10,
};

// The BIOS word of a named key; Shift+Tab is the back tab.
std::uint16_t NamedKeyWord(Named key, bool shift);

// Ctrl with a letter ('a'-'z') and without Alt types no text: the BIOS gives the control
// character 01h-1Ah. None with Alt held too, which is AltGr on some layouts.
std::optional<std::uint16_t> ControlLetterWord(char letter, bool alt);

// The BIOS words of text typed as UTF-8, each character as TypedCp437 types it; malformed
// sequences are dropped.
void AppendTextWords(std::string_view utf8, std::vector<std::uint16_t>& out);

}  // namespace pc::desktop_keys
