/*
 * Works out which character a terminal should be sent for each code of a loaded font.
 * SubstitutesFor narrows the candidates by exact glyph matches and ranks them with Distance;
 * GlyphSubstitution keeps the last font and its table, since the search compares many glyph pairs.
 */
#include "pc/line/glyph_substitutes.h"

#include <algorithm>
#include <bit>
#include <numeric>

#include "assets/assets.h"

namespace pc::line {
namespace {

using Glyph = std::span<const std::uint8_t, kGlyphRows>;

Glyph GlyphOf(std::span<const std::uint8_t> font, int code) {
    return Glyph(font.subspan(static_cast<std::size_t>(code) * kGlyphRows, kGlyphRows));
}

bool Same(Glyph a, Glyph b) {
    return std::equal(a.begin(), a.end(), b.begin());
}

// Pixels that differ between two glyphs, the first moved by up to a pixel each way: two fonts
// place the same letter's strokes a pixel apart as often as not.
int Distance(Glyph moved, Glyph fixed) {
    int best = kGlyphRows * 8;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            int pixels = 0;
            for (int row = 0; row < kGlyphRows; ++row) {
                const int from = row - dy;
                unsigned bits = from >= 0 && from < kGlyphRows ? moved[from] : 0;
                // The mask drops pixels pushed past the left edge, as the right shift does at the
                // other: 0x81 becomes 0x40 for dx 1 and 0x02 for dx -1.
                bits = (dx >= 0 ? bits >> dx : bits << -dx) & 0xFF;
                pixels += std::popcount(bits ^ fixed[row]);
            }
            best = std::min(best, pixels);
        }
    }
    return best;
}

}  // namespace

GlyphSubstitutes SubstitutesFor(std::span<const std::uint8_t> loaded,
                                std::span<const std::uint8_t> adapter) {
    GlyphSubstitutes table;
    // Every code starts as itself, which is also the whole answer when either font is too short.
    std::iota(table.begin(), table.end(), 0);
    if (loaded.size() < kFontBytes || adapter.size() < kFontBytes) return table;
    for (int code = 0; code < 256; ++code) {
        const Glyph glyph = GlyphOf(loaded, code);
        if (Same(glyph, GlyphOf(adapter, code))) continue;
        int best = code, best_distance = Distance(GlyphOf(adapter, code), glyph);
        for (int other = 0; other < 256 && best_distance > 0; ++other) {
            if (other == code) continue;
            // Without an exact match in one of the fonts, a letter that merely looks similar could
            // take the code's place.
            if (!Same(GlyphOf(loaded, other), glyph) && !Same(GlyphOf(adapter, other), glyph))
                continue;
            const int distance = Distance(GlyphOf(adapter, other), glyph);
            // Only a strictly smaller distance wins, so on a tie the code itself stays, or else
            // the lowest other code. If 'a' starts at 20 pixels and 'A' measures 3, the entry for
            // 97 becomes 65.
            if (distance < best_distance) {
                best = other;
                best_distance = distance;
            }
        }
        table[code] = static_cast<std::uint8_t>(best);
    }
    return table;
}

const GlyphSubstitutes& GlyphSubstitution::For(const Font& loaded) {
    // The flag forces the first computation, even for a font equal to the zeroed font_.
    if (!valid_ || loaded != font_) {
        font_ = loaded;
        table_ = SubstitutesFor(loaded, assets::AdapterFont());
        valid_ = true;
    }
    return table_;
}

}  // namespace pc::line
