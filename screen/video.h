#pragma once
// Small operations over the console: retrace wait, keyboard flush, blink control, cursor
// shape, font loading and showing a stored picture.
#include <cstdint>
#include <span>

namespace screen {

using ScreenImage = std::span<const std::uint8_t>;  // whole 160-byte rows of (char, attr)

constexpr std::uint16_t CursorHidden = 0x2607;
constexpr std::uint16_t CursorVisible = 0x0506;

void WaitRetrace();
void FlushKeyboard();
void SetBlink(bool on);
void SetCursorShape(std::uint16_t shape);
void LoadFont(std::span<const std::uint8_t> font);
void ShowScreen(ScreenImage image);

}  // namespace screen
