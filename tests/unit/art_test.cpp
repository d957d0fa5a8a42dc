// The built-in pictures, prompt frames and font hold to the layout the code writes over them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

#include "assets/assets.h"
#include "pc/machine.h"

namespace {

using assets::Bytes;

// A cell is two bytes, the character and then its attribute.
constexpr int kRowBytes = pc::kColumns * 2;

// The picture is held as a function to call, so its bytes are fetched while a test runs and not
// while this table is initialised.
struct Picture {
    const char* name;
    Bytes (*data)();
    int rows;
};
// The four intro pictures must stay first and in this order, because the intro tests below reach
// them as kPictures[0] to kPictures[3].
const Picture kPictures[] = {
    {"intro1", assets::IntroScreen1, 19}, {"intro2", assets::IntroScreen2, 19},
    {"intro3", assets::IntroScreen3, 19}, {"intro4", assets::IntroScreen4, 19},
    {"menu", assets::MenuScreen, 25},     {"form", assets::FormScreen, 23},
    {"exit", assets::ExitScreen, 24},
};

// Columns and rows count from 1, as the loops below do. There is no range check, so the caller
// keeps y within the rows of the picture.
std::uint8_t Char(Bytes p, int x, int y) {
    return p[pc::CellOffset(x, y)];
}
std::uint8_t Attr(Bytes p, int x, int y) {
    return p[pc::CellOffset(x, y) + 1];
}

// Both ends are included: from 6 to 19 gives 14 characters.
std::string Text(Bytes p, int y, int from, int to) {
    std::string s;
    for (int x = from; x <= to; ++x) s.push_back(static_cast<char>(Char(p, x, y)));
    return s;
}

// Attributes lie at the odd offsets, so the loop visits one byte for each cell, and half the size
// is the number of cells.
double ShareOnBackground0(Bytes p) {
    int n = 0;
    for (std::size_t i = 1; i < p.size(); i += 2) n += pc::Background(p[i]) == 0;
    return double(n) / double(p.size() / 2);
}

// These are the three codes whose glyphs the font test requires to be empty, so such a cell shows
// nothing but its background.
bool Blank(std::uint8_t ch) {
    return ch == 0x20 || ch == 0x00 || ch == 0xFF;
}

TEST(Art, SizesAreWholeRowsAndFixedFrames) {
    for (const auto& pic : kPictures) {
        EXPECT_EQ(pic.data().size(), std::size_t(pic.rows * kRowBytes)) << pic.name;
    }
    // 17 frames of 21 cells at two bytes each. The stride of 42 bytes in the prompt test rests on
    // this size.
    EXPECT_EQ(assets::PromptFrames().size(), 17u * 21 * 2);
    EXPECT_EQ(assets::CustomFont().size(), std::size_t(pc::kFontBytes));
}

// Blinking on or off must not change how anything looks.
TEST(Art, NoAttributeHasBit7) {
    for (const auto& pic : kPictures) {
        const Bytes p = pic.data();
        for (std::size_t i = 1; i < p.size(); i += 2) {
            ASSERT_FALSE(pc::AttrBit7(p[i])) << pic.name << " cell " << i / 2;
        }
    }
    const Bytes f = assets::PromptFrames();
    for (std::size_t i = 1; i < f.size(); i += 2) ASSERT_FALSE(pc::AttrBit7(f[i])) << i / 2;
}

TEST(Art, MenuLabelsLieUnderTheMenuItems) {
    const Bytes m = assets::MenuScreen();
    struct Item {
        int x;
        const char* text;  // as the menu draws it, with a blank on either side
    };
    // Here x is the column of the item's leading blank. The first text has 16 characters and
    // covers columns 5 to 20, and the next one starts at 22, which leaves column 21 free between
    // them.
    const Item items[] = {{5, " APPLY AS CODER "},
                          {22, " APPLY AS DISTSITE "},
                          {42, " APPLY AS ARTIST "},
                          {60, " APPLY AS WRITER "}};
    for (const auto& item : items) {
        const int len = int(std::string(item.text).size());
        // Leaves out the blank at either end: for the first item, columns 6 to 19 are read.
        const std::string label = Text(m, 25, item.x + 1, item.x + len - 2);
        std::string upper = label;
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return std::toupper(c); });
        EXPECT_EQ(upper, std::string(item.text).substr(1, len - 2)) << label;
        // Being unlike its upper-case form proves at least one small letter, and the any_of check
        // below proves at least one capital.
        EXPECT_NE(upper, label) << "labels are in mixed case";
        EXPECT_TRUE(std::any_of(label.begin(), label.end(), ::isupper)) << label;
        for (int x = item.x + 1; x <= item.x + len - 2; ++x) {
            EXPECT_EQ(Attr(m, x, 25), 0x08) << label << " column " << x;
        }
    }
    // Between neighbouring items, the one column no item covers carries the dot.
    for (int x : {21, 41, 59}) EXPECT_EQ(Char(m, x, 25), 0xF9) << "column " << x;
    // The cells the items' blanks cover hold no lettering of their own.
    for (int x : {5, 20, 22, 40, 42, 58, 60, 76}) EXPECT_TRUE(Blank(Char(m, x, 25))) << x;
    EXPECT_NEAR(ShareOnBackground0(m), 0.5, 0.12);
}

TEST(Art, FormPanelIsBlankInsideItsBorder) {
    const Bytes f = assets::FormScreen();
    for (int y = 20; y <= 22; ++y) {
        for (int x = 16; x <= 65; ++x) {
            ASSERT_EQ(Char(f, x, y), 0x20) << x << "," << y;
            ASSERT_EQ(Attr(f, x, y), 0x3B) << x << "," << y;
        }
    }
    // The border: every cell from column 13 to 68 on rows 19-23 outside the panel shows
    // something, so the border has no gap.
    for (int y = 19; y <= 23; ++y) {
        for (int x = 13; x <= 68; ++x) {
            if (y >= 20 && y <= 22 && x >= 16 && x <= 65) continue;
            // A blank character still counts as visible border when its background colour is not
            // 0.
            const bool seen = !Blank(Char(f, x, y)) || pc::Background(Attr(f, x, y)) != 0;
            EXPECT_TRUE(seen) << "border cell " << x << "," << y;
        }
    }
    // Row 18 must be wholly empty, which keeps the title block in rows 2 to 17 apart from the
    // border that starts on row 19.
    for (int x = 1; x <= pc::kColumns; ++x) {
        EXPECT_TRUE(Blank(Char(f, x, 18)) && pc::Background(Attr(f, x, 18)) == 0) << x;
    }
    int drawn = 0;  // the title block
    for (int y = 2; y <= 17; ++y) {
        for (int x = 1; x <= pc::kColumns; ++x) drawn += !Blank(Char(f, x, y));
    }
    EXPECT_GT(drawn, 200);
}

// A cell in a form that shows the same: a right or upper half block as the opposite half
// with its colours swapped.
std::pair<std::uint8_t, std::uint8_t> SameLook(std::uint8_t ch, std::uint8_t attr) {
    // Exchanges the two nibbles, foreground and background: 0x1F becomes 0x1F1 before the cast and
    // 0xF1 after it.
    const auto swapped = static_cast<std::uint8_t>((attr >> 4) | (attr << 4));
    if (ch == 0xDF) return {0xDC, swapped};
    if (ch == 0xDE) return {0xDD, swapped};
    return {ch, attr};
}

// The later pictures recolour the first: cells alike in the first are alike in each other
// one, and the characters differ only where a half block is drawn the other way round.
TEST(Art, IntroPicturesAreOneDrawingInFourSchemes) {
    // The loop runs over the size of the first picture and indexes the others with it, so it needs
    // all four to be equally large, as the size test demands.
    const Bytes first = assets::IntroScreen1();
    for (int k = 1; k < 4; ++k) {
        const Bytes p = kPictures[k].data();
        std::map<std::pair<std::uint8_t, std::uint8_t>, std::pair<std::uint8_t, std::uint8_t>>
            recolour;
        int changed = 0;
        for (std::size_t i = 0; i < first.size(); i += 2) {
            const auto from = SameLook(first[i], first[i + 1]);
            const auto to = SameLook(p[i], p[i + 1]);
            ASSERT_EQ(from.first, to.first) << kPictures[k].name << " cell " << i / 2;
            // emplace leaves an existing entry alone, so `it` points at the recolouring recorded
            // when this look was first met. The next check then fails if the same look turns into
            // something else in a later cell.
            const auto [it, fresh] = recolour.emplace(from, to);
            ASSERT_EQ(it->second, to) << kPictures[k].name << " cell " << i / 2;
            // Counts a look once, when it is first met, so `changed` is a number of distinct looks
            // and not of cells.
            changed += fresh && from.second != to.second;
        }
        EXPECT_GE(changed, 4) << kPictures[k].name << " has colours of its own";
    }
}

TEST(Art, IntroPicturesHaveACentredTitleAndMostlyBlackBackground) {
    for (int k = 0; k < 4; ++k) {
        const Bytes p = kPictures[k].data();
        int left = 0, right = 0;
        // Counts blank columns from each edge inwards. A wholly blank row would count to the full
        // width, so a margin under 40 also proves that there is a title. The margins may differ by
        // one, since a title cannot always be centred exactly.
        for (int x = 1; x <= pc::kColumns && Blank(Char(p, x, 18)); ++x) ++left;
        for (int x = pc::kColumns; x >= 1 && Blank(Char(p, x, 18)); --x) ++right;
        EXPECT_LT(left, 40) << kPictures[k].name << ": row 18 has a title";
        EXPECT_LE(std::abs(left - right), 1) << kPictures[k].name;
        EXPECT_NEAR(ShareOnBackground0(p), 2.0 / 3.0, 0.1) << kPictures[k].name;
    }
}

TEST(Art, PromptFramesSweepColoursThenChangeText) {
    const Bytes f = assets::PromptFrames();
    // Frame k starts at byte 42 * k, with characters at the even offsets and attributes one byte
    // further on.
    auto chars = [&](int k) {
        std::string s;
        for (int i = 0; i < 21; ++i) s.push_back(static_cast<char>(f[42 * k + 2 * i]));
        return s;
    };
    auto attrs = [&](int k) {
        std::string s;
        for (int i = 0; i < 21; ++i) s.push_back(static_cast<char>(f[42 * k + 2 * i + 1]));
        return s;
    };
    for (std::size_t i = 1; i < f.size(); i += 2) {
        EXPECT_TRUE(f[i] == 0x07 || f[i] == 0x08 || f[i] == 0x09 || f[i] == 0x0F) << i / 2;
    }
    std::string upper = chars(0);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    EXPECT_NE(upper.find("ENTER"), std::string::npos) << chars(0);
    // Finds how many leading frames carry the text of frame 0, which itself is the first. If the
    // text never changed, the count would reach 17 and fail the upper limit below.
    int colour_frames = 1;
    while (colour_frames < 17 && chars(colour_frames) == chars(0)) ++colour_frames;
    EXPECT_GE(colour_frames, 4);
    EXPECT_LE(colour_frames, 12);
    // Only neighbouring frames are compared, so a colouring may come back later in the sweep.
    for (int k = 1; k < colour_frames; ++k) EXPECT_NE(attrs(k), attrs(k - 1)) << "frame " << k;
    for (int k = colour_frames; k < 17; ++k) {
        EXPECT_NE(chars(k), chars(k - 1)) << "frame " << k;
    }
}

TEST(Art, FontKeepsBlanksBlocksAndShadesAndCapitalisesLowerCase) {
    const Bytes font = assets::CustomFont();
    const Bytes adapter = assets::AdapterFont();
    // Each glyph is kGlyphRows bytes, one for each pixel row from the top, with the leftmost pixel
    // in the high bit: the left half block 0xDD is 0xF0.
    auto row = [&](int code, int r) { return font[code * pc::kGlyphRows + r]; };
    for (int code : {0x00, 0x20, 0xFF}) {
        for (int r = 0; r < 16; ++r) EXPECT_EQ(row(code, r), 0) << code << " row " << r;
    }
    for (int r = 0; r < 16; ++r) {
        EXPECT_EQ(row(0xDB, r), 0xFF) << r;
        // The lower half starts at row 7, just where the upper half ends, so the two fill the cell
        // without gap or overlap. SameLook relies on this: swapping both the half and the colours
        // looks the same only when the halves complement each other.
        EXPECT_EQ(row(0xDC, r), r >= 7 ? 0xFF : 0x00) << r;
        EXPECT_EQ(row(0xDF, r), r < 7 ? 0xFF : 0x00) << r;
        EXPECT_EQ(row(0xDD, r), 0xF0) << r;
        EXPECT_EQ(row(0xDE, r), 0x0F) << r;
    }
    // The characters the pictures and texts draw with keep their usual shapes.
    for (int code : {0x04, 0x10, 0x11, 0xB0, 0xB1, 0xB2, 0xF9, 0xFA, 0xFE}) {
        for (int r = 0; r < 16; ++r) {
            EXPECT_EQ(row(code, r), adapter[code * pc::kGlyphRows + r]) << code << " " << r;
        }
    }
    for (int c = 'a'; c <= 'z'; ++c) {
        for (int r = 0; r < 16; ++r) EXPECT_EQ(row(c, r), row(c - 0x20, r)) << char(c);
    }
    // Every printable character shows, and the letters are the group's own face.
    int own = 0;
    // The range holds 94 characters, and more than 80 of them must differ from the adapter's font
    // in at least one pixel row. A single row with a pixel in it is enough for a character to
    // count as visible.
    for (int c = 0x21; c <= 0x7E; ++c) {
        int set = 0, differs = 0;
        for (int r = 0; r < 16; ++r) {
            set += row(c, r) != 0;
            differs += row(c, r) != adapter[c * pc::kGlyphRows + r];
        }
        EXPECT_GT(set, 0) << char(c);
        own += differs > 0;
    }
    EXPECT_GT(own, 80);
}

}  // namespace
