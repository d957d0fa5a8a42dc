/*
 * Converts between code page 437 bytes, code points and UTF-8. One table of 256 glyphs serves both
 * directions: bytes index it, and code points are found by binary search in a sorted inverse built
 * from it on first use. Typed text has a second step, a table of substitute spellings for letters
 * the page lacks, whose bytes come from that same inverse. UTF-8 is read one character at a time,
 * with 0 as the sign to skip.
 */
#include "pc/cp437.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace pc {
namespace {

// An entry's index is its byte, so moving one changes both directions of the conversion. FFh holds
// the no-break space, which keeps it apart from 00h and 20h in the reverse lookup.
constexpr std::array<char32_t, 256> kGlyphs = {
    // 00h-1Fh: the pictures the font draws in the control range (00h blank).
    U' ',
    U'☺',
    U'☻',
    U'♥',
    U'♦',
    U'♣',
    U'♠',
    U'•',
    U'◘',
    U'○',
    U'◙',
    U'♂',
    U'♀',
    U'♪',
    U'♫',
    U'☼',
    U'►',
    U'◄',
    U'↕',
    U'‼',
    U'¶',
    U'§',
    U'▬',
    U'↨',
    U'↑',
    U'↓',
    U'→',
    U'←',
    U'∟',
    U'↔',
    U'▲',
    U'▼',
    // 20h-7Fh: ASCII, with the house at 7Fh.
    U' ',
    U'!',
    U'"',
    U'#',
    U'$',
    U'%',
    U'&',
    U'\'',
    U'(',
    U')',
    U'*',
    U'+',
    U',',
    U'-',
    U'.',
    U'/',
    U'0',
    U'1',
    U'2',
    U'3',
    U'4',
    U'5',
    U'6',
    U'7',
    U'8',
    U'9',
    U':',
    U';',
    U'<',
    U'=',
    U'>',
    U'?',
    U'@',
    U'A',
    U'B',
    U'C',
    U'D',
    U'E',
    U'F',
    U'G',
    U'H',
    U'I',
    U'J',
    U'K',
    U'L',
    U'M',
    U'N',
    U'O',
    U'P',
    U'Q',
    U'R',
    U'S',
    U'T',
    U'U',
    U'V',
    U'W',
    U'X',
    U'Y',
    U'Z',
    U'[',
    U'\\',
    U']',
    U'^',
    U'_',
    U'`',
    U'a',
    U'b',
    U'c',
    U'd',
    U'e',
    U'f',
    U'g',
    U'h',
    U'i',
    U'j',
    U'k',
    U'l',
    U'm',
    U'n',
    U'o',
    U'p',
    U'q',
    U'r',
    U's',
    U't',
    U'u',
    U'v',
    U'w',
    U'x',
    U'y',
    U'z',
    U'{',
    U'|',
    U'}',
    U'~',
    U'⌂',
    // 80h-FFh.
    U'Ç',
    U'ü',
    U'é',
    U'â',
    U'ä',
    U'à',
    U'å',
    U'ç',
    U'ê',
    U'ë',
    U'è',
    U'ï',
    U'î',
    U'ì',
    U'Ä',
    U'Å',
    U'É',
    U'æ',
    U'Æ',
    U'ô',
    U'ö',
    U'ò',
    U'û',
    U'ù',
    U'ÿ',
    U'Ö',
    U'Ü',
    U'¢',
    U'£',
    U'¥',
    U'₧',
    U'ƒ',
    U'á',
    U'í',
    U'ó',
    U'ú',
    U'ñ',
    U'Ñ',
    U'ª',
    U'º',
    U'¿',
    U'⌐',
    U'¬',
    U'½',
    U'¼',
    U'¡',
    U'«',
    U'»',
    U'░',
    U'▒',
    U'▓',
    U'│',
    U'┤',
    U'╡',
    U'╢',
    U'╖',
    U'╕',
    U'╣',
    U'║',
    U'╗',
    U'╝',
    U'╜',
    U'╛',
    U'┐',
    U'└',
    U'┴',
    U'┬',
    U'├',
    U'─',
    U'┼',
    U'╞',
    U'╟',
    U'╚',
    U'╔',
    U'╩',
    U'╦',
    U'╠',
    U'═',
    U'╬',
    U'╧',
    U'╨',
    U'╤',
    U'╥',
    U'╙',
    U'╘',
    U'╒',
    U'╓',
    U'╫',
    U'╪',
    U'┘',
    U'┌',
    U'█',
    U'▄',
    U'▌',
    U'▐',
    U'▀',
    U'α',
    U'ß',
    U'Γ',
    U'π',
    U'Σ',
    U'σ',
    U'µ',
    U'τ',
    U'Φ',
    U'Θ',
    U'Ω',
    U'δ',
    U'∞',
    U'φ',
    U'ε',
    U'∩',
    U'≡',
    U'±',
    U'≥',
    U'≤',
    U'⌠',
    U'⌡',
    U'÷',
    U'≈',
    U'°',
    U'∙',
    U'·',
    U'√',
    U'ⁿ',
    U'²',
    U'■',
    U'\u00A0',
};

// Glyph to byte, sorted by glyph. 00h and 20h both show a space; a typed space must give 20h,
// so on equal glyphs 20h sorts first.
using Reverse = std::array<std::pair<char32_t, std::uint8_t>, 256>;

Reverse BuildReverse() {
    Reverse table{};
    for (int b = 0; b < 256; ++b) {
        table[b] = {kGlyphs[b], static_cast<std::uint8_t>(b)};
    }
    std::sort(table.begin(), table.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        // false sorts before true, so the two spaces come out as 20h, then 00h, and a search for
        // the first match gives 20h.
        return (a.second != 0x20) < (b.second != 0x20);
    });
    return table;
}

// Letters code page 437 has no byte for, by the letters they are typed as: the letter without
// the mark the page lacks (an accent, a stroke, a hook), the nearest spelling of a ligature or
// a sign, the plain quote or dash for the typographic ones. Where the page has the letter with
// the first of its marks (Ǟ is Ä with a macron), that letter is nearer than the bare one.
struct Nearest {
    std::u32string_view typed_as;  // each character one the page has
    std::u32string_view letters;
};
// The rows may stand in any order, as TypedCp437 sorts the letters out of them. If a letter stood
// in two rows, the spelling whose bytes sort first would win. A letter the page itself has would
// not be looked up here, since its own byte is tried first.
constexpr Nearest kNearest[] = {
    {U"A", U"ÀÁÂÃĀĂĄǍǠȀȂȦȺḀẠẢẤẦẨẪẬẮẰẲẴẶ"},
    {U"a", U"ãāăąǎǡȁȃȧḁạảậắằẳẵặẚ"},
    {U"Ä", U"Ǟ"},
    {U"ä", U"ǟ"},
    {U"Å", U"Ǻ"},
    {U"å", U"ǻ"},
    {U"â", U"ấầẩẫ"},
    {U"Æ", U"ǢǼ"},
    {U"æ", U"ǣǽ"},
    {U"B", U"ƁɃḂḄḆ"},
    {U"b", U"ƀḃḅḇ"},
    {U"C", U"ĆĈĊČƇȻ"},
    {U"c", U"ćĉċčƈȼ"},
    {U"Ç", U"Ḉ"},
    {U"ç", U"ḉ"},
    {U"D", U"ÐĎĐƉƊḊḌḎḐḒ"},
    {U"d", U"ðďđȡḋḍḏḑḓ"},
    {U"DZ", U"ǄǱ"},
    {U"Dz", U"ǅǲ"},
    {U"dz", U"ǆǳ"},
    {U"E", U"ÈÊËĒĔĖĘĚƎƏȄȆȨɆḔḖḘḚḜẸẺẼẾỀỂỄỆ"},
    {U"e", U"ēĕėęěǝȅȇȩɇəḕḗḙḛḝẹẻẽệ"},
    {U"ê", U"ếềểễ"},
    {U"F", U"ƑḞ"},
    {U"f", U"ḟ"},
    {U"G", U"ĜĞĠĢƓǤǦǴḠ"},
    {U"g", U"ĝğġģǥǧǵḡ"},
    {U"H", U"ĤĦȞḢḤḦḨḪ"},
    {U"h", U"ĥħȟḣḥḧḩḫẖ"},
    {U"I", U"ÌÍÎÏĨĪĬĮİƗǏȈȊḬḮỈỊ"},
    {U"i", U"ĩīĭįıǐȉȋḭỉị"},
    {U"ï", U"ḯ"},
    {U"IJ", U"Ĳ"},
    {U"ij", U"ĳ"},
    {U"J", U"ĴɈ"},
    {U"j", U"ĵǰȷɉ"},
    {U"K", U"ĶƘǨḰḲḴ"},
    {U"k", U"ķĸƙǩḱḳḵ"},
    {U"L", U"ĹĻĽĿŁȽḶḸḺḼ"},
    {U"l", U"ĺļľŀłƚȴḷḹḻḽ"},
    {U"LJ", U"Ǉ"},
    {U"Lj", U"ǈ"},
    {U"lj", U"ǉ"},
    {U"LL", U"Ỻ"},
    {U"ll", U"ỻ"},
    {U"M", U"ḾṀṂ"},
    {U"m", U"ḿṁṃ"},
    {U"N", U"ŃŅŇŊƝǸṄṆṈṊ"},
    {U"n", U"ńņňŋƞǹȵṅṇṉṋ"},
    {U"'n", U"ŉ"},
    {U"NJ", U"Ǌ"},
    {U"Nj", U"ǋ"},
    {U"nj", U"ǌ"},
    {U"O", U"ÒÓÔÕØŌŎŐƟƠǑǪǬǾȌȎȬȮȰṌṎṐṒỌỎỐỒỔỖỘỚỜỞỠỢ"},
    {U"o", U"õøōŏőơǒǫǭǿȍȏȭȯȱṍṏṑṓọỏộớờởỡợ"},
    {U"Ö", U"Ȫ"},
    {U"ö", U"ȫ"},
    {U"ô", U"ốồổỗ"},
    {U"OE", U"Œ"},
    {U"oe", U"œ"},
    {U"P", U"ƤṔṖ"},
    {U"p", U"ƥṕṗ"},
    {U"R", U"ŔŖŘȐȒɌṘṚṜṞ"},
    {U"r", U"ŕŗřȑȓɍṙṛṝṟ"},
    {U"S", U"ŚŜŞŠȘṠṢṤṦṨ"},
    {U"s", U"śŝşšſșȿṡṣṥṧṩẛẜẝ"},
    {U"ß", U"ẞ"},
    {U"T", U"ŢŤŦƬƮȚȾṪṬṮṰ"},
    {U"t", U"ţťŧƫƭțȶṫṭṯṱẗ"},
    {U"Th", U"Þ"},
    {U"th", U"þ"},
    {U"U", U"ÙÚÛŨŪŬŮŰŲƯǓȔȖɄṲṴṶṸṺỤỦỨỪỬỮỰ"},
    {U"u", U"ũūŭůűųưǔȕȗṳṵṷṹṻụủứừửữự"},
    {U"Ü", U"ǕǗǙǛ"},
    {U"ü", U"ǖǘǚǜ"},
    {U"V", U"ƲṼṾ"},
    {U"v", U"ṽṿ"},
    {U"W", U"ŴẀẂẄẆẈ"},
    {U"w", U"ŵẁẃẅẇẉẘ"},
    {U"X", U"ẊẌ"},
    {U"x", U"×ẋẍ"},
    {U"Y", U"ÝŶŸƳȲɎẎỲỴỶỸ"},
    {U"y", U"ýŷƴȳɏẏẙỳỵỷỹ"},
    {U"Z", U"ŹŻŽƵẐẒẔ"},
    {U"z", U"źżžƶɀẑẓẕ"},
    // Spaces of every width, and the separators of lines and paragraphs, which a paste brings.
    {U" ",
     U"\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200A\u2028\u2029"
     U"\u202F\u205F"},
    {U"-", U"‐‑‒–—―⁃−¯"},
    {U"_", U"‗"},
    {U"'", U"‘’‚‛′ʹʻʼˈ´"},
    {U"`", U"‵"},
    {U"\"", U"“”„‟″ʺ¨"},
    {U",", U"¸"},
    {U".", U"․"},
    {U"..", U"‥"},
    {U"...", U"…"},
    {U"<", U"‹"},
    {U">", U"›"},
    {U"/", U"⁄∕"},
    {U"|", U"¦"},
    {U"||", U"‖"},
    {U"+", U"†"},
    {U"*", U"⁎"},
    {U"^", U"ˆ"},
    {U"~", U"˜"},
    {U":", U"ː"},
    {U"??", U"⁇"},
    {U"?!", U"⁈"},
    {U"!?", U"⁉"},
    {U"1", U"¹"},
    {U"3", U"³"},
    {U"3/4", U"¾"},
    {U"(C)", U"©"},
    {U"(R)", U"®"},
    {U"TM", U"™"},
    {U"EUR", U"€"},
    {U"£", U"₤"},
};

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t byte) {
    return kGlyphs[byte];
}

// The bounds are those of AppendUtf8 and must change together with them.
std::size_t Utf8Length(char32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// The lead byte's high bits tell the length, and each further byte carries six bits. █ (2588h)
// takes the three-byte branch: E0h | 2 gives E2h, 80h | 16h gives 96h and 80h | 08h gives 88h.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string Cp437ToUtf8(std::string_view bytes) {
    std::string out;
    // Every glyph lies below 10000h, so three bytes each is the most the result can need.
    out.reserve(bytes.size() * 3);
    for (char b : bytes) AppendUtf8(out, Cp437ToUnicode(static_cast<std::uint8_t>(b)));
    return out;
}

std::optional<std::uint8_t> UnicodeToCp437(char32_t c) {
    static const Reverse table = BuildReverse();
    auto it = std::lower_bound(table.begin(), table.end(), c,
                               [](const auto& entry, char32_t v) { return entry.first < v; });
    // For a character without a byte the search stops at a larger glyph or at the end. é (E9h)
    // matches and gives 82h; a line feed is no glyph and gives nothing.
    if (it == table.end() || it->first != c) return std::nullopt;
    return it->second;
}

// Tries the page's own byte first and the nearest spelling second, so Œ gives the two bytes OE.
// The view points into one of the two static tables and stays valid after the call; an empty one
// means that nothing is typed.
std::string_view TypedCp437(char32_t c) {
    // Each byte value at its own index, so that a single byte can be returned as a view.
    static const std::array<char, 256> bytes = [] {
        std::array<char, 256> all{};
        for (int b = 0; b < 256; ++b) all[b] = static_cast<char>(b);
        return all;
    }();
    // Every letter of kNearest with the bytes it is typed as, sorted by letter.
    static const std::vector<std::pair<char32_t, std::string>> nearest = [] {
        std::vector<std::pair<char32_t, std::string>> table;
        for (const Nearest& n : kNearest) {
            std::string typed;
            // The optional is read without a test, which is why typed_as may hold only characters
            // the page has.
            for (char32_t t : n.typed_as) typed += static_cast<char>(*UnicodeToCp437(t));
            for (char32_t letter : n.letters) table.emplace_back(letter, typed);
        }
        // The rows are grouped by spelling, so the letters have to be sorted for the binary search
        // below.
        std::sort(table.begin(), table.end());
        return table;
    }();
    if (const auto byte = UnicodeToCp437(c)) {
        // The glyphs of the control range are pictures, not text to type.
        if (*byte < 0x20 || *byte == 0x7F) return {};
        return {&bytes[*byte], 1};
    }
    const auto it = std::lower_bound(nearest.begin(), nearest.end(), c,
                                     [](const auto& entry, char32_t v) { return entry.first < v; });
    if (it == nearest.end() || it->first != c) return {};
    return it->second;
}

// Needs a non-empty view, as it reads the front byte at once. Each path takes at least one byte,
// so a caller's loop until empty ends. An encoded NUL also returns 0, so callers that skip 0 drop
// it too.
char32_t TakeUtf8CodePoint(std::string_view& s) {
    const auto lead = static_cast<unsigned char>(s.front());
    // The leading one bits give the length. A continuation byte (80h-BFh), or F8h and above,
    // cannot lead and gives 0.
    const int length = lead < 0x80           ? 1
                       : (lead >> 5) == 0x6  ? 2
                       : (lead >> 4) == 0xE  ? 3
                       : (lead >> 3) == 0x1E ? 4
                                             : 0;
    // A sequence cut off by the end of the text loses its first byte here; its continuation bytes
    // are dropped one by one on the next calls.
    if (length == 0 || static_cast<int>(s.size()) < length) {
        s.remove_prefix(1);
        return 0;
    }
    // The mask keeps the lead byte's payload: for a length of two, 7Fh >> 2 is 1Fh. C3h A9h starts
    // with 3, and 3 << 6 | 29h gives E9h, é.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) {
            // The byte that broke the sequence stays, since it may start a character: E2h 41h
            // drops E2h, and the next call reads A.
            s.remove_prefix(i);
            return 0;
        }
        c = c << 6 | (b & 0x3F);
    }
    s.remove_prefix(length);
    return c;
}

// Takes exact glyphs only, without the nearest spellings of TypedCp437, but lets the control
// pictures through: ☺ gives 01h, while Œ is dropped.
std::string Utf8ToCp437(std::string_view utf8) {
    std::string out;
    while (!utf8.empty()) {
        const char32_t c = TakeUtf8CodePoint(utf8);
        if (c == 0) continue;
        if (const auto byte = UnicodeToCp437(c)) out += static_cast<char>(*byte);
    }
    return out;
}

}  // namespace pc
