/*
 * Works on by-value copies, so the callers' texts stay unchanged: the trims cut a view of the
 * copy, and the re-casing changes single bytes in place.
 */
#include "ui/strings.h"

namespace ui {

namespace {

constexpr unsigned char kBlank = 0x20;
// Bit 5 tells the lower-case ASCII letters from the upper-case ones.
constexpr unsigned char kCaseBit = 0x20;

bool IsLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

BoundedString RepeatString(std::int16_t count, BoundedString text) {
    // With "ab", 127 copies fill 254 bytes and the 128th adds only its first letter.
    BoundedString result;
    // Once the result is full, further copies add nothing.
    for (; count > 0 && result.size() < BoundedString::kCapacity && !text.empty(); --count)
        result += text;
    return result;
}

BoundedString TrimLeading(BoundedString text) {
    std::size_t first = 0;
    while (first < text.size() && text[first] == kBlank) ++first;
    // For a text of blanks alone, first equals the size, and substr then gives an empty view.
    return text.view().substr(first);
}

BoundedString TrimTrailing(BoundedString text) {
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == kBlank) --end;
    return text.view().substr(0, end);
}

BoundedString TitleCase(BoundedString text) {
    bool in_word = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = text[i];
        if (!IsLetter(c)) {
            in_word = false;
            continue;
        }
        // Clearing bit 5 turns m (6Dh) into M (4Dh). Any non-letter ends the word, so "don't"
        // becomes "Don'T".
        text.set(i, in_word ? (c | kCaseBit) : (c & ~kCaseBit));
        in_word = true;
    }
    return text;
}

BoundedString UpperCase(BoundedString text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] >= 'a' && text[i] <= 'z') text.set(i, text[i] & ~kCaseBit);
    return text;
}

}  // namespace ui
