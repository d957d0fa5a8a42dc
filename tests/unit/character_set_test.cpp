// The reader's show in a terminal of another character set than UTF-8 (iconv from the locale's
// codeset). POSIX only: on Windows a console gets the characters themselves (WriteConsoleW) and
// a pipe or file UTF-8, so nothing there is converted to a character set.
#include "review/posix/character_set.h"

#include <gtest/gtest.h>

#include <string>

#include "review/form_table.h"

using namespace review;

namespace {

// On a terminal in another character set than UTF-8, the UTF-8 bytes would be read one by one,
// and 80h-9Fh among them are C1 controls (9Bh starts a control sequence).
TEST(FormsShow, InATerminalsCharacterSet) {
    struct Case {
        const char* codeset;
        std::string utf8;
        std::string shown;
    };
    const Case cases[] = {
        {"UTF-8", "Ç ü ─ ␛\n", "Ç ü ─ ␛\n"},
        {"utf8", "Ç\n", "Ç\n"},
        {"ISO-8859-1", "Ç ü é ─ ¢ £ ¥\n", "\xC7 \xFC \xE9 ? \xA2 \xA3 \xA5\n"},
        {"ANSI_X3.4-1968", "Ç x ─\n", "? x ?\n"},
        // KOI8-R has box drawing at 80h-9Fh: a terminal in it may still take those for C1.
        {"KOI8-R", "─ я\n", "? \xD1\n"},
        {"NO-SUCH-SET", "Ç x\n", "? x\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(ForCharacterSet(c.utf8, c.codeset), c.shown) << c.codeset;

    std::string every;
    for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
    for (const char* codeset : {"ISO-8859-1", "ANSI_X3.4-1968", "CP1252", "KOI8-R"})
        for (unsigned char b : ForCharacterSet(ShownText(every), codeset))
            EXPECT_FALSE(b < 0x20 ? b != '\n' : b >= 0x7F && b <= 0x9F) << codeset << " " << +b;
}

}  // namespace
