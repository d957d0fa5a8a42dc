#include "review/posix/character_set.h"

#include <iconv.h>

#include "pc/cp437.h"

namespace review {
namespace {

bool IsUtf8(std::string codeset) {
    for (char& c : codeset) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return codeset == "UTF-8" || codeset == "UTF8";
}

// An 8-bit terminal takes these bytes for C1 controls, whatever its set says they are.
bool IsC1Byte(unsigned char b) {
    return b >= 0x80 && b <= 0x9F;
}

}  // namespace

std::string ForCharacterSet(std::string_view utf8, const std::string& codeset) {
    if (IsUtf8(codeset)) return std::string(utf8);
    const iconv_t convert = iconv_open(codeset.c_str(), "UTF-8");
    std::string out;
    while (!utf8.empty()) {
        // One character at a time, so that one the set lacks becomes one '?'.
        std::string_view rest = utf8;
        pc::TakeUtf8CodePoint(rest);
        std::string in(utf8.substr(0, utf8.size() - rest.size()));
        utf8 = rest;
        char bytes[16];
        char* from = in.data();
        char* to = bytes;
        std::size_t from_left = in.size(), to_left = sizeof bytes;
        const bool done =
            convert != reinterpret_cast<iconv_t>(-1) &&
            iconv(convert, &from, &from_left, &to, &to_left) != static_cast<size_t>(-1);
        std::string_view converted(bytes, static_cast<std::size_t>(to - bytes));
        const bool ascii = in.size() == 1 && static_cast<unsigned char>(in[0]) < 0x80;
        if (!done || converted.empty()) converted = ascii ? std::string_view(in) : "?";
        for (char b : converted) out += IsC1Byte(static_cast<unsigned char>(b)) ? '?' : b;
    }
    if (convert != reinterpret_cast<iconv_t>(-1)) iconv_close(convert);
    return out;
}

}  // namespace review
