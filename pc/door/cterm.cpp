/*
 * Recognises a CTerm client from its reply among the caller's keys and builds the escape sequences
 * for its font and palette. Feed carries its parse state from call to call and hands a completed
 * reply to Finish, which sets the found flag for good. The builders keep no state: they return
 * bytes for the writer to send.
 */
#include "pc/door/cterm.h"

#include <charconv>

namespace pc::door {
namespace {

constexpr int kCtermName[] = {67, 84, 101, 114, 109};
constexpr int kLeastVersion[] = {1, 213};
constexpr std::size_t kMostReply = 48;

void AppendHex(std::string& out, std::uint8_t v) {
    constexpr char kDigits[] = "0123456789abcdef";
    out += kDigits[v >> 4];
    out += kDigits[v & 15];
}

// The PC's text colour c is CTerm's palette entry in ANSI order: red 1, blue 4.
int PaletteIndex(int c) {
    // Bit 3, brightness, passes through unchanged: PC 12 gives kAnsi[4] | 8 = 9.
    constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kAnsi[c & 7] | (c & 8);
}

}  // namespace

void CtermDetector::Feed(std::string_view bytes) {
    for (char c : bytes) {
        // The state outlives the call, so a reply split across reads is still matched; an ESC at
        // any point starts a new match.
        switch (state_) {
            case 0:
                if (c == '\x1b') state_ = 1;
                break;
            case 1:
                state_ = c == '[' ? 2 : c == '\x1b' ? 1 : 0;
                break;
            case 2:
                state_ = c == '=' ? 3 : c == '\x1b' ? 1 : 0;
                body_.clear();
                break;
            case 3:
                if ((c >= '0' && c <= '9') || c == ';') {
                    body_ += c;
                    // Bounds what a caller can make the door hold; the rest of an overlong reply
                    // is skipped until the next ESC.
                    if (body_.size() > kMostReply) state_ = 0;
                } else {
                    if (c == 'c') Finish();
                    state_ = c == '\x1b' ? 1 : 0;
                }
                break;
        }
    }
}

void CtermDetector::Finish() {
    std::vector<int> numbers;
    std::string_view rest = body_;
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        const std::string_view field = rest.substr(0, end);
        int n = 0;
        // An empty or overflowing field leaves n at 0, so later fields keep their positions.
        std::from_chars(field.data(), field.data() + field.size(), n);
        numbers.push_back(n);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    if (numbers.size() < 7) return;
    for (int i = 0; i < 5; ++i)
        if (numbers[i] != kCtermName[i]) return;
    // 1;213 and 2;0 pass, 1;212 does not.
    const bool new_enough = numbers[5] > kLeastVersion[0] ||
                            (numbers[5] == kLeastVersion[0] && numbers[6] >= kLeastVersion[1]);
    if (new_enough) found_ = true;
}

std::string FontUpload(const Font& font, int slot) {
    constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out = "\x1bPCTerm:Font:" + std::to_string(slot) + ":";
    // Three bytes become four characters; 4096 bytes leave one over, so the upload ends in "==".
    for (std::size_t i = 0; i < font.size(); i += 3) {
        const std::size_t left = font.size() - i;
        const std::uint32_t v =
            font[i] << 16 | (left > 1 ? font[i + 1] << 8 : 0) | (left > 2 ? font[i + 2] : 0);
        out += kBase64[v >> 18 & 63];
        out += kBase64[v >> 12 & 63];
        out += left > 1 ? kBase64[v >> 6 & 63] : '=';
        out += left > 2 ? kBase64[v & 63] : '=';
    }
    out += "\x1b\\";
    return out;
}

std::string FontSelection(int slot) {
    return "\x1b[0;" + std::to_string(slot) + " D";
}

std::string PaletteChange(const std::vector<std::pair<int, line::Rgb8>>& colours) {
    std::string out = "\x1b]4";
    for (const auto& [c, rgb] : colours) {
        // One sequence carries all the changes: PC colour 1 as 0,0,170 adds ";4;rgb:00/00/aa".
        out += ';' + std::to_string(PaletteIndex(c)) + ";rgb:";
        AppendHex(out, rgb.red);
        out += '/';
        AppendHex(out, rgb.green);
        out += '/';
        AppendHex(out, rgb.blue);
    }
    out += "\x1b\\";
    return out;
}

}  // namespace pc::door
