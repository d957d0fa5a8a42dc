/*
 * Gives each built-in binary asset an accessor that returns a read-only view of its bytes, all
 * stamped out by one macro.
 */
#include "assets/assets.h"

#include <cstddef>

// An extern array of unknown bound carries no length, so each one needs a companion constant:
// form_bin goes with form_bin_size. The span points straight at the array and copies nothing.
#define RAVIVOZU_ASSET(Function, symbol)                                                   \
    namespace data {                                                                       \
    extern const unsigned char symbol[];                                                   \
    extern const std::size_t symbol##_size;                                                \
    }                                                                                      \
    Bytes Function() {                                                                     \
        return {reinterpret_cast<const std::uint8_t*>(data::symbol), data::symbol##_size}; \
    }

namespace assets {
// Expanded inside namespace assets, so the symbols must be defined as assets::data::intro1_bin and
// so on to link.
RAVIVOZU_ASSET(IntroScreen1, intro1_bin)
RAVIVOZU_ASSET(IntroScreen2, intro2_bin)
RAVIVOZU_ASSET(IntroScreen3, intro3_bin)
RAVIVOZU_ASSET(IntroScreen4, intro4_bin)
RAVIVOZU_ASSET(MenuScreen, menu_bin)
RAVIVOZU_ASSET(FormScreen, form_bin)
RAVIVOZU_ASSET(ExitScreen, exit_bin)
RAVIVOZU_ASSET(PromptFrames, prompt_bin)
RAVIVOZU_ASSET(CustomFont, font_f16)
RAVIVOZU_ASSET(AdapterFont, adapter_font)
RAVIVOZU_ASSET(IntroSong, intro_hsc)
RAVIVOZU_ASSET(FormSong, form_hsc)
}  // namespace assets
