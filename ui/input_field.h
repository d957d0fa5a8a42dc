#pragma once
// A one-line entry field at a fixed place: append-only editing, ended by Enter or Esc, with a
// spinner at the insertion point while it waits for a key.
#include <array>
#include <cstdint>

#include "ui/bounded_string.h"

namespace ui {

struct InputField {
    BoundedString Text;       // the text being edited; after the edit, the answer
    std::uint8_t X = 1;       // column of the prompt, from 1; the text follows the prompt
    std::uint8_t Y = 1;       // row of the prompt and the field, from 1
    std::uint8_t Colour = 0;  // attribute of the text, the empty rest and the spinner
    std::uint8_t MaxLength = 0;
    Bounded<40> Prompt;  // drawn once per edit, in the caller's attribute
};

// The spinner's frames: a centred dot, a diamond, a small square.
inline constexpr std::array<std::uint8_t, 3> SpinnerChars = {0xFA, 0x04, 0xFE};
// The position (1 to 3) in SpinnerChars of the next frame to draw; it carries on from one
// field to the next.
extern std::uint8_t SpinnerIndex;

// The spinner starts at its first character (program start).
void ResetSpinner();

// Fills the field and draws nothing. The caller keeps the text within maxLength and
// x + length(prompt) + maxLength at most 79.
void SetupField(InputField& field, const BoundedString& text, std::uint8_t x, std::uint8_t y,
                std::uint8_t colour, std::uint8_t maxLength, const Bounded<40>& prompt);
// Edits field.Text until Enter (false) or Esc (true); ConsoleAttr is given back.
bool EditField(InputField& field);
// Animates the spinner at the cursor until a key waits, then returns its first byte (0 for an
// extended key, whose scan code is left for the next read).
std::uint8_t WaitKeyWithSpinner();

}  // namespace ui
