#pragma once
// A terminal draws characters in its own font, not in the one the program loaded. Where the
// loaded font draws a code in the shape of another character (a font that letters everything in
// capitals draws 'a' as its 'A'), the terminal reads as the real screen does only if it is sent
// that other character. The table says, for each code, which code's character to send; it is
// worked out from the two fonts alone.
#include <array>
#include <cstdint>
#include <span>

#include "pc/machine.h"

namespace pc::line {

using GlyphSubstitutes = std::array<std::uint8_t, 256>;

// For each code, the code whose character shows the loaded font's glyph best: among the codes
// the loaded font draws with the same glyph, and the codes the adapter draws with exactly that
// glyph, the one whose adapter glyph is nearest to it (a pixel of shift allowed), the code itself
// when nothing is nearer. A code the loaded font draws as the adapter does stays itself.
GlyphSubstitutes SubstitutesFor(std::span<const std::uint8_t> loaded,
                                std::span<const std::uint8_t> adapter);

// The table of the font loaded now, against the adapter's font, worked out again only when the
// loaded font changes.
class GlyphSubstitution {
  public:
    const GlyphSubstitutes& For(const Font& loaded);

  private:
    Font font_{};
    GlyphSubstitutes table_{};
    bool valid_ = false;
};

}  // namespace pc::line
