/*
 * Runs the text helpers on tables of inputs and expected results, each text passed in as a
 * BoundedString and the result read back with str(). Together the tables fix two rules: a repeated
 * text stops at 255 characters, and only A to Z and a to z count as letters, so accented cp437
 * letters pass through unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "ui/strings.h"

using namespace ui;
using namespace std::string_literals;

namespace {

TEST(Strings, RepeatString) {
    struct Case {
        int count;
        std::string text, expected;
    };
    // A count of zero or less gives an empty string. 200 times abc would be 600 characters, and 85
    // whole copies make exactly 255; 300 times ab gives 127 copies and one more a, so the last
    // copy is cut in the middle.
    const Case cases[] = {
        {3, "ab", "ababab"},
        {1, "x", "x"},
        {0, "ab", ""},
        {-5, "ab", ""},
        {-32768, "ab", ""},
        {50, "", ""},
        {50, " ", std::string(50, ' ')},
        {200, "abc",
         [] {
             std::string s;
             for (int i = 0; i < 85; ++i) s += "abc";
             return s;
         }()},
        {300, "ab",
         [] {
             std::string s;
             for (int i = 0; i < 127; ++i) s += "ab";
             return s + "a";
         }()},
        {32767, "\xC4", std::string(255, '\xC4')},
    };
    for (const Case& c : cases) {
        const BoundedString result =
            RepeatString(static_cast<std::int16_t>(c.count), BoundedString(c.text));
        EXPECT_EQ(result.str(), c.expected) << c.count << " x '" << c.text << "'";
    }
}

TEST(Strings, Trims) {
    struct Case {
        std::string text, leading, trailing;
    };
    // Only the space, 20h, is trimmed. The s suffix keeps the zero bytes, the first of which would
    // otherwise end the text at once.
    const Case cases[] = {
        {"", "", ""},
        {"   ", "", ""},
        {"  a b  ", "a b  ", "  a b"},
        {"x", "x", "x"},
        {"\tx\t", "\tx\t", "\tx\t"},  // a tab is no blank
        {" \t x \t ", "\t x \t ", " \t x \t"},
        {"\xFFx\xFF", "\xFFx\xFF", "\xFFx\xFF"},  // nor is the non-breaking space of cp437
        {"\x00 x \x00"s, "\x00 x \x00"s, "\x00 x \x00"s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TrimLeading(BoundedString(c.text)).str(), c.leading) << "'" << c.text << "'";
        EXPECT_EQ(TrimTrailing(BoundedString(c.text)).str(), c.trailing) << "'" << c.text << "'";
    }
}

TEST(Strings, TitleCase) {
    struct Case {
        std::string text, expected;
    };
    // A byte that is not a letter starts a new word, digits and apostrophes too, and later letters
    // of a word are lowered: mcDONALD becomes Mcdonald, x2y becomes X2Y.
    const Case cases[] = {
        {"", ""},
        {"hello WORLD", "Hello World"},
        {"o'neil", "O'Neil"},
        {"x2y", "X2Y"},
        {"mcDONALD", "Mcdonald"},
        {"  two  words ", "  Two  Words "},
        {"JOHN o'BRIEN", "John O'Brien"},
        {"e-mail.", "E-Mail."},
        {"ZIPCode.", "Zipcode."},
        {"Utils you've written in the past.", "Utils You'Ve Written In The Past."},
        // The six bytes between Z and a break a word, and are not letters themselves.
        {"a[b\\c]d^e_f`g", "A[B\\C]D^E_F`G"},
        {"@a{b", "@A{B"},
        // Accented letters are no letters: copied as they are, and the next letter starts a word.
        {"jos\x82 m\x81ller", "Jos\x82 M\x81Ller"},
        {"\x81"
         "ber",
         "\x81"
         "Ber"},
        {"\x9A"
         "BER",
         "\x9A"
         "Ber"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TitleCase(BoundedString(c.text)).str(), c.expected) << c.text;
}

TEST(Strings, UpperCase) {
    struct Case {
        std::string text, expected;
    };
    // The bytes just outside a to z, the backquote and the opening brace, must stay as they are.
    const Case cases[] = {
        {"", ""},
        {"novga", "NOVGA"},
        {"ab-app.frm", "AB-APP.FRM"},
        {"Az09 !{}[]`~", "AZ09 !{}[]`~"},
        {"\x81\x82\x87\xA4 \xE1", "\x81\x82\x87\xA4 \xE1"},  // cp437 lower-case accents stay
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpperCase(BoundedString(c.text)).str(), c.expected) << c.text;
}

}  // namespace
