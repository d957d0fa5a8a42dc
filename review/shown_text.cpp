/*
 * Rewrites a file name one code point at a time, putting a visible character in place of each one
 * that could act on a terminal.
 */
#include "review/shown_text.h"

#include <cerrno>

#include "pc/cp437.h"

namespace review {

namespace {

constexpr char32_t kReplacement = U'\uFFFD';
// The pictures follow the order of the controls, so adding the code finds the right one: 1Bh gives
// U+241B.
constexpr char32_t kControlPictures = U'\u2400';
constexpr char32_t kDeletePicture = U'\u2421';

// Marks that reorder the text around them, so that a name could show as another.
bool ChangesDirection(char32_t c) {
    return c == U'\u061C' || c == U'\u200E' || c == U'\u200F' ||
           (c >= U'\u202A' && c <= U'\u202E') || (c >= U'\u2066' && c <= U'\u2069');
}

}  // namespace

std::string VisibleName(std::string_view name) {
    std::string out;
    while (!name.empty()) {
        // Noted before decoding, because a 0 from the decoder is otherwise taken as a bad byte.
        const bool nul = name.front() == '\0';
        char32_t c = pc::TakeUtf8CodePoint(name);
        if (nul) c = kControlPictures;
        if (c == 0 || (c >= 0x80 && c <= 0x9F) || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF ||
            ChangesDirection(c))
            c = kReplacement;
        else if (c < 0x20)
            c += kControlPictures;
        else if (c == 0x7F)
            c = kDeletePicture;
        pc::AppendUtf8(out, c);
    }
    return out;
}

}  // namespace review
