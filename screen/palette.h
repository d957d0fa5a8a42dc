#pragma once
// Whole-screen fades through the first 64 entries of the VGA colour table.
#include <array>
#include <cstdint>

#include "pc/machine.h"

namespace screen {

extern std::array<pc::Rgb6, 64> SavedPalette;

void SetDacEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
void GetDacEntry(std::uint8_t index, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue);
void SetPaletteLevel(std::uint8_t level);
void FadeIn(std::uint16_t delay);
void FadeOut(std::uint16_t delay);

// SavedPalette all zero, as at program start.
void ResetPalette();

}  // namespace screen
