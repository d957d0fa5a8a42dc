#pragma once
// Keys pressed on the page as the BIOS keyboard service delivers them. The page names a key by
// its KeyboardEvent.key; keys that type text reach the program through the page's text input
// (so dead keys, input methods and pastes apply), not from here.
#include <cstdint>
#include <optional>
#include <string_view>

namespace pc::web {

// The modifier keys held with a key, as KeyboardEvent reports them.
struct Modifiers {
    bool shift = false, ctrl = false, alt = false;
};

// Ctrl+C and Ctrl+Break (which browsers name "Cancel", or "Pause"): the PC's break key.
bool IsBreakKey(std::string_view key, Modifiers mods);

// The BIOS word of a key that gives no text; none for keys that type text, for the keys the
// browser keeps (Ctrl+V pastes), and for keys the BIOS keyboard service drops.
std::optional<std::uint16_t> KeyPressWord(std::string_view key, Modifiers mods);

}  // namespace pc::web
