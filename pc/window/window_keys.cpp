/*
 * Turns SDL key codes and modifiers into BIOS words for keys that do not arrive as text.
 * KeyPressWord tries the named keys through NameOf, then Ctrl with a letter, and gives none
 * otherwise. IsBreakKey has to be asked first, since Ctrl+C also fits the letter case.
 */
#include "pc/window/window_keys.h"

#include "pc/desktop_keys/key_names.h"

namespace pc::window {

namespace {

using desktop_keys::Named;

struct NamedKey {
    SDL_Keycode key;
    Named name;
};
constexpr NamedKey kNamedKeys[] = {
    {SDLK_RETURN, Named::kEnter},  {SDLK_KP_ENTER, Named::kEnter},
    {SDLK_ESCAPE, Named::kEsc},    {SDLK_BACKSPACE, Named::kBackspace},
    {SDLK_TAB, Named::kTab},       {SDLK_UP, Named::kUp},
    {SDLK_DOWN, Named::kDown},     {SDLK_LEFT, Named::kLeft},
    {SDLK_RIGHT, Named::kRight},   {SDLK_HOME, Named::kHome},
    {SDLK_END, Named::kEnd},       {SDLK_PAGEUP, Named::kPgUp},
    {SDLK_PAGEDOWN, Named::kPgDn}, {SDLK_INSERT, Named::kIns},
    {SDLK_DELETE, Named::kDel},
};

// The keypad's second meaning while Num Lock is off; with it on, the digits come as text.
constexpr NamedKey kKeypadKeys[] = {
    {SDLK_KP_8, Named::kUp},       {SDLK_KP_2, Named::kDown}, {SDLK_KP_4, Named::kLeft},
    {SDLK_KP_6, Named::kRight},    {SDLK_KP_7, Named::kHome}, {SDLK_KP_1, Named::kEnd},
    {SDLK_KP_9, Named::kPgUp},     {SDLK_KP_3, Named::kPgDn}, {SDLK_KP_0, Named::kIns},
    {SDLK_KP_PERIOD, Named::kDel},
};

std::optional<Named> NameOf(SDL_Keycode key, Uint16 mod) {
    for (const NamedKey& k : kNamedKeys)
        if (k.key == key) return k.name;
    // With Num Lock on, a keypad digit must find no name here, or it would be delivered both as a
    // cursor key and as text.
    if (!(mod & KMOD_NUM))
        for (const NamedKey& k : kKeypadKeys)
            if (k.key == key) return k.name;
    // Needs kF1 to kF10 to be consecutive in Named, as SDL's codes are: F3 becomes kF1 + 2.
    if (key >= SDLK_F1 && key <= SDLK_F10)
        return static_cast<Named>(static_cast<int>(Named::kF1) + (key - SDLK_F1));
    return std::nullopt;
}

}  // namespace

bool IsBreakKey(SDL_Keycode key, Uint16 mod) {
    return (mod & KMOD_CTRL) && (key == SDLK_c || key == SDLK_PAUSE || key == SDLK_CANCEL);
}

std::optional<std::uint16_t> KeyPressWord(SDL_Keycode key, Uint16 mod) {
    if (const std::optional<Named> name = NameOf(key, mod))
        return desktop_keys::NamedKeyWord(*name, mod & KMOD_SHIFT);
    // SDL's letter codes are the lowercase ASCII characters, so the cast gives the letter itself.
    if ((mod & KMOD_CTRL) && key >= SDLK_a && key <= SDLK_z)
        return desktop_keys::ControlLetterWord(static_cast<char>(key), mod & KMOD_ALT);
    return std::nullopt;
}

}  // namespace pc::window
