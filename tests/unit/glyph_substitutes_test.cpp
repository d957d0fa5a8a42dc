#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "assets/assets.h"
#include "pc/line/glyph_substitutes.h"
#include "pc/machine.h"

namespace {

using pc::line::GlyphSubstitutes;
using pc::line::SubstitutesFor;

pc::Font FontOf(assets::Bytes bytes) {
    pc::Font font{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), font.size()), font.begin());
    return font;
}

std::string Lettered(const GlyphSubstitutes& table, std::string_view text) {
    std::string out;
    for (unsigned char c : text) out += static_cast<char>(table[c]);
    return out;
}

// The program's font letters everything in capitals: its small letters are its capitals' glyphs,
// drawn in its own style, so they match no glyph of the adapter's exactly. Its digits and
// signs are glyphs of their own.
TEST(GlyphSubstitutes, TheProgramsFontShowsItsSmallLettersAsCapitals) {
    const GlyphSubstitutes table = SubstitutesFor(assets::CustomFont(), assets::AdapterFont());
    struct Case {
        std::string_view text, shown;
    };
    const Case cases[] = {
        {"Choose the kind of membership", "CHOOSE THE KIND OF MEMBERSHIP"},
        {"abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {"0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
         "0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"},
        {"\xdb\xb0\xb1\xb2\xdc\xdf\xfa\xfe\x04", "\xdb\xb0\xb1\xb2\xdc\xdf\xfa\xfe\x04"},
    };
    for (const Case& c : cases) EXPECT_EQ(Lettered(table, c.text), c.shown) << c.text;
    // Nothing but the small letters changes.
    for (int code = 0; code < 256; ++code) {
        if (code < 'a' || code > 'z') {
            EXPECT_EQ(table[code], code) << "code " << code;
        }
    }
}

// After a mode set (or with NOVGA) the adapter's own font is loaded: every code as itself, the
// codes it draws alike (the blanks 00h, 20h, FFh) included.
TEST(GlyphSubstitutes, TheAdaptersFontShowsEveryCodeAsItself) {
    const GlyphSubstitutes table = SubstitutesFor(assets::AdapterFont(), assets::AdapterFont());
    for (int code = 0; code < 256; ++code) EXPECT_EQ(table[code], code) << "code " << code;
}

// A small font made from the adapter's: a code drawn with another code's exact glyph shows as
// that code; a glyph of its own, however near another, stays itself; a pair drawn alike shows
// as the one whose adapter glyph is nearer, a pixel of shift allowed.
TEST(GlyphSubstitutes, ShapesAreMatchedFromTheFontsAlone) {
    const pc::Font adapter = FontOf(assets::AdapterFont());
    pc::Font loaded = adapter;
    auto glyph = [](pc::Font& font, int code) { return font.begin() + code * pc::kGlyphRows; };
    auto copy = [&](int from, int to) {
        std::copy_n(adapter.begin() + from * pc::kGlyphRows, pc::kGlyphRows, glyph(loaded, to));
    };
    copy('+', 'x');  // 'x' drawn as the adapter's '+'
    // 'q' and 'Q' both drawn as the adapter's 'Q' moved a pixel right and down.
    for (int row = 0; row < pc::kGlyphRows; ++row) {
        const std::uint8_t above = row > 0 ? adapter[('Q' * pc::kGlyphRows) + row - 1] : 0;
        glyph(loaded, 'Q')[row] = static_cast<std::uint8_t>(above >> 1);
        glyph(loaded, 'q')[row] = static_cast<std::uint8_t>(above >> 1);
    }
    glyph(loaded, 'k')[3] ^= 0x18;  // 'k' with two pixels of its own
    const GlyphSubstitutes table = SubstitutesFor(loaded, adapter);
    EXPECT_EQ(table['x'], '+');
    EXPECT_EQ(table['+'], '+');
    EXPECT_EQ(table['q'], 'Q');
    EXPECT_EQ(table['Q'], 'Q');
    EXPECT_EQ(table['k'], 'k');
}

// The table follows the font loaded now.
TEST(GlyphSubstitutes, WorkedOutAgainWhenTheFontChanges) {
    pc::line::GlyphSubstitution glyphs;
    const pc::Font custom = FontOf(assets::CustomFont()), adapter = FontOf(assets::AdapterFont());
    EXPECT_EQ(glyphs.For(custom)['e'], 'E');
    EXPECT_EQ(glyphs.For(adapter)['e'], 'e');
    EXPECT_EQ(glyphs.For(custom)['e'], 'E');
}

}  // namespace
