#pragma once
// Whole-screen fades through the first 64 entries of the VGA colour table: every colour the 16
// text colours can show lies there, so scaling those entries dims the whole picture without
// touching the text page.
#include <array>
#include <cstdint>

#include "pc/machine.h"

namespace screen {

// The colours captured by the most recent FadeOut; the base of every level the fader writes.
extern std::array<pc::Rgb6, 64> SavedPalette;

constexpr std::uint8_t kFullLevel = 63;

void SetDacEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
void GetDacEntry(std::uint8_t index, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue);
// Entries 0-63 become SavedPalette scaled by level/63, rounded down.
void SetPaletteLevel(std::uint8_t level);
// 64 steps, one retrace and `delay` milliseconds each: levels 0 up to 63.
void FadeIn(std::uint16_t delay);
// Captures entries 0-63 into SavedPalette, then 64 steps from level 63 down to 0.
void FadeOut(std::uint16_t delay);

// SavedPalette all zero, as at program start.
void ResetPalette();

}  // namespace screen
