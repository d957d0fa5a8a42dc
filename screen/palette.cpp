#include "screen/palette.h"
// Placeholder until the fader is built.
namespace screen {
std::array<pc::Rgb6, 64> SavedPalette{};
void SetDacEntry(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) {}
void GetDacEntry(std::uint8_t, std::uint8_t&, std::uint8_t&, std::uint8_t&) {}
void SetPaletteLevel(std::uint8_t) {}
void FadeIn(std::uint16_t) {}
void FadeOut(std::uint16_t) {}
void ResetPalette() { SavedPalette = {}; }
}  // namespace screen
