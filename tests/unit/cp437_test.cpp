#include "pc/cp437.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp437, GlyphsOfKnownBytes) {
    struct Case {
        std::uint8_t byte;
        char32_t glyph;
    };
    const Case cases[] = {
        {0x00, U' '}, {0x01, U'☺'}, {0x07, U'•'}, {0x0A, U'◙'}, {0x0D, U'♪'},      {0x1B, U'←'},
        {0x1F, U'▼'}, {0x41, U'A'}, {0x7F, U'⌂'}, {0x80, U'Ç'}, {0x9E, U'₧'},      {0xB0, U'░'},
        {0xC9, U'╔'}, {0xDB, U'█'}, {0xE1, U'ß'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pc::Cp437ToUnicode(c.byte), c.glyph) << "byte " << int(c.byte);
    }
}

// No page byte may reach a terminal as a control character: every glyph is printable.
TEST(Cp437, NoGlyphIsAControlCharacter) {
    for (int b = 0; b < 256; ++b) {
        char32_t g = pc::Cp437ToUnicode(static_cast<std::uint8_t>(b));
        EXPECT_FALSE(g < 0x20 || (g >= 0x7F && g < 0xA0)) << "byte " << b;
    }
}

TEST(Cp437, EveryByteRoundTripsExceptTheBlankAtZero) {
    for (int b = 1; b < 256; ++b) {
        auto back = pc::UnicodeToCp437(pc::Cp437ToUnicode(static_cast<std::uint8_t>(b)));
        ASSERT_TRUE(back.has_value()) << "byte " << b;
        EXPECT_EQ(*back, b);
    }
    EXPECT_EQ(pc::UnicodeToCp437(U' '), 0x20);
}

TEST(Cp437, CharactersWithoutAByteGiveNothing) {
    for (char32_t c : {U'€', U'ą', U'中', U'\U0001F600', U'\0', U'\x1B', U'\x7F'}) {
        EXPECT_FALSE(pc::UnicodeToCp437(c).has_value()) << "U+" << std::hex << int(c);
    }
}

// Typed text: the page's own letters as themselves, the others as their nearest letters, and
// nothing where there is no neighbour.
TEST(Cp437, TypedAsTheNearestLetters) {
    struct TypedCase {
        char32_t c;
        std::string_view bytes;
    };
    const TypedCase cases[] = {
        {U'a', "a"},         {U'é', "\x82"},   {U'ß', "\xE1"},
        {U'\u00A0', "\xFF"},  // the no-break space has its own byte
        {U'ø', "o"},         {U'Ø', "O"},      {U'Ł', "L"},
        {U'ł', "l"},         {U'ą', "a"},      {U'ș', "s"},
        {U'Ð', "D"},         {U'ı', "i"},      {U'ğ', "g"},
        {U'ǖ', "\x81"},  // ü with a macron: the page's ü
        {U'ế', "\x88"},  // ê with an acute: the page's ê
        {U'Œ', "OE"},        {U'Ĳ', "IJ"},     {U'þ', "th"},
        {U'“', "\""},        {U'”', "\""},     {U'„', "\""},
        {U'’', "'"},         {U'–', "-"},      {U'—', "-"},
        {U'…', "..."},       {U'\u2009', " "},              // a thin space
        {U'€', "EUR"},       {U'™', "TM"},     {U'☺', ""},  // a picture of the control range
        {U'\x01', ""},       {U'\u0301', ""},  // a combining accent alone: the letter before it
                                               // stands
        {U'\u200B', ""},                       // a zero-width space
        {U'中', ""},         {U'Ж', ""},       {U'\U0001F600', ""},
    };
    for (const TypedCase& c : cases)
        EXPECT_EQ(pc::TypedCp437(c.c), c.bytes) << "U+" << std::hex << int(c.c);
}

// Every letter of the Latin blocks European names are written in types as something.
TEST(Cp437, EveryLatinLetterHasANeighbour) {
    for (char32_t c = 0xC0; c <= 0x17F; ++c)
        EXPECT_FALSE(pc::TypedCp437(c).empty()) << "U+" << std::hex << int(c);
}

TEST(Cp437, Utf8OfAPageRow) {
    EXPECT_EQ(pc::Cp437ToUtf8("\xC9\xCD\xBB"), "╔═╗");
    EXPECT_EQ(pc::Cp437ToUtf8(std::string_view("a\0\x1B", 3)), "a ←");
    EXPECT_EQ(pc::Cp437ToUtf8("\x9B\xFF"), "¢\u00A0");
    EXPECT_EQ(pc::Cp437ToUtf8(""), "");
}

// A form kept only in memory goes back to its bytes from its UTF-8: every byte but the blank at
// zero comes back, and what has no byte (or is no character) is left out.
TEST(Cp437, BytesFromUtf8) {
    std::string every;
    for (int b = 1; b < 256; ++b) every += static_cast<char>(b);
    EXPECT_EQ(pc::Utf8ToCp437(pc::Cp437ToUtf8(every)), every);
    EXPECT_EQ(pc::Utf8ToCp437("Stra\u00DFe 5 \u20AC"),
              "Stra\xE1"
              "e 5 ");
    EXPECT_EQ(pc::Utf8ToCp437("a\xC3(b\x80"), "a(b");
    EXPECT_EQ(pc::Utf8ToCp437("\xE2\x96"), "");
}

}  // namespace
