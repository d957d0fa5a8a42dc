#pragma once
// Keys pressed in the window as the BIOS keyboard service delivers them. Keys that type text
// come through the window's text input (so the desktop's layout and compose keys apply) and
// become code-page-437 characters; the others (Enter, Esc, Backspace, Tab, cursor keys, F1-F10,
// Ctrl+letter) come from their key codes.
#include <SDL.h>

#include <cstdint>
#include <optional>

#include "pc/desktop_keys/key_names.h"

namespace pc::window {

// Ctrl+C and Ctrl+Break: the PC's break key.
bool IsBreakKey(SDL_Keycode key, Uint16 mod);

// The BIOS word of a key press that gives no text, none for keys that give text or that the
// BIOS keyboard service drops.
std::optional<std::uint16_t> KeyPressWord(SDL_Keycode key, Uint16 mod);

// Text typed into the window (UTF-8) as BIOS words.
using desktop_keys::AppendTextWords;

}  // namespace pc::window
