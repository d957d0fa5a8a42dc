#include "pc/line/input_decoder.h"

#include "pc/bios_keys.h"
#include "pc/cp437.h"

namespace pc::line {
namespace {

using namespace pc::keys;

// Longest control sequence kept; longer ones are skipped up to their final byte.
constexpr std::size_t kMaxSequence = 32;

constexpr std::uint16_t kShiftTab = Extended(0x0F);

bool IsFinalByte(std::uint8_t b) {
    return b >= 0x40 && b <= 0x7E;
}

// The numbers of a sequence's parameters ("1;5" gives 1, 5); sub-parameters after ':' and
// missing numbers count as 0.
std::vector<int> Parameters(std::string_view text) {
    std::vector<int> numbers{0};
    bool in_sub = false;
    for (char c : text) {
        if (c == ';') {
            numbers.push_back(0);
            in_sub = false;
        } else if (c == ':') {
            in_sub = true;
        } else if (c >= '0' && c <= '9' && !in_sub && numbers.back() < 10000) {
            numbers.back() = numbers.back() * 10 + (c - '0');
        }
    }
    return numbers;
}

// Keys sent as ESC [ n ~ (VT220 and xterm numbering; 7 and 8 are rxvt's Home and End).
std::uint16_t TildeKey(int n) {
    switch (n) {
        case 1:
        case 7:
            return Extended(kScanHome);
        case 2:
            return Extended(kScanIns);
        case 3:
            return Extended(kScanDel);
        case 4:
        case 8:
            return Extended(kScanEnd);
        case 5:
            return Extended(kScanPgUp);
        case 6:
            return Extended(kScanPgDn);
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return Extended(kScanF1 + (n - 11));
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return Extended(kScanF6 + (n - 17));
        case 23:
            return Extended(kScanF11);
        case 24:
            return Extended(kScanF12);
        default:
            return 0;
    }
}

// Keys whose sequence ends in a letter, after ESC [ or ESC O.
std::uint16_t LetterKey(std::uint8_t final_byte) {
    switch (final_byte) {
        case 'A':
            return Extended(kScanUp);
        case 'B':
            return Extended(kScanDown);
        case 'C':
            return Extended(kScanRight);
        case 'D':
            return Extended(kScanLeft);
        case 'H':
            return Extended(kScanHome);
        case 'F':
            return Extended(kScanEnd);
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return Extended(kScanF1 + (final_byte - 'P'));
        default:
            return 0;
    }
}

// The numeric keypad in application mode: ESC O followed by a letter per key.
std::uint16_t KeypadKey(std::uint8_t b) {
    if (b == 'M') return kEnter;
    constexpr std::string_view kKeys = "*+,-./0123456789";  // ESC O j .. ESC O y
    if (b >= 'j' && b <= 'y') return CharacterKey(static_cast<std::uint8_t>(kKeys[b - 'j']));
    if (b == 'X') return CharacterKey('=');
    return 0;
}

}  // namespace

void InputDecoder::Feed(std::string_view bytes, std::vector<KeyEvent>& out) {
    for (char c : bytes) Byte(static_cast<std::uint8_t>(c), out);
}

void InputDecoder::TimedOut(std::vector<KeyEvent>& out) {
    if (state_ == State::kEscape && !pasting_) Emit(kEsc, out);
    if (state_ == State::kUtf8) DropCharacter(out);
    // A paste whose closing bracket never came ends here, so keys work again.
    pasting_ = false;
    paste_break_ = false;
    Reset();
}

void InputDecoder::Reset() {
    state_ = State::kGround;
    held_.clear();
    utf8_left_ = 0;
}

void InputDecoder::Emit(std::uint16_t word, std::vector<KeyEvent>& out) {
    if (word == 0) return;
    if (paste_break_) out.push_back({false, CharacterKey(' ')});
    paste_break_ = false;
    out.push_back({false, word});
}

void InputDecoder::DropCharacter(std::vector<KeyEvent>& out) {
    if (cp437_bytes_)
        for (char c : held_) Emit(KeyWord(static_cast<std::uint8_t>(c), 0), out);
    Reset();
}

void InputDecoder::Byte(std::uint8_t b, std::vector<KeyEvent>& out) {
    switch (state_) {
        case State::kGround:
            Ground(b, out);
            return;
        case State::kEscape:
            Escape(b, out);
            return;
        case State::kCsi:
            if (b == '[' && held_ == "\x1b[") {
                state_ = State::kLinuxFKey;
            } else if (IsFinalByte(b)) {
                FinishCsi(b, out);
            } else if (b >= 0x20 && b <= 0x3F) {
                if (held_.size() < kMaxSequence)
                    held_ += static_cast<char>(b);
                else
                    held_[1] = '!';  // too long: skipped up to its final byte
            } else {
                // A control or non-ASCII byte cuts the sequence short; the byte counts alone.
                Reset();
                Ground(b, out);
            }
            return;
        case State::kLinuxFKey:
            if (!pasting_ && b >= 'A' && b <= 'E') Emit(Extended(kScanF1 + (b - 'A')), out);
            Reset();
            return;
        case State::kSs3:
            Ss3(b, out);
            return;
        case State::kString:
            if (b == 0x1B)
                state_ = State::kStringEscape;
            else if (b == 0x07)
                Reset();
            return;
        case State::kStringEscape:
            if (b == '\\')
                Reset();
            else if (b != 0x1B)
                state_ = State::kString;
            return;
        case State::kUtf8:
            Utf8(b, out);
            return;
    }
}

void InputDecoder::Utf8(std::uint8_t b, std::vector<KeyEvent>& out) {
    if ((b & 0xC0) != 0x80) {
        DropCharacter(out);
        Ground(b, out);
        return;
    }
    code_point_ = code_point_ << 6 | (b & 0x3F);
    held_ += static_cast<char>(b);
    if (--utf8_left_ > 0) return;
    const std::size_t length = held_.size();
    const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    const char32_t c = code_point_;
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        DropCharacter(out);
        return;
    }
    Reset();
    for (const char typed : TypedCp437(c)) {
        const auto byte = static_cast<std::uint8_t>(typed);
        Emit(byte < 0x80 ? CharacterKey(byte) : KeyWord(byte, 0), out);
    }
}

void InputDecoder::Ground(std::uint8_t b, std::vector<KeyEvent>& out) {
    const bool after_cr = after_cr_;
    after_cr_ = b == 0x0D;
    if (b == 0x1B) {
        state_ = State::kEscape;
        held_.assign(1, '\x1b');
        return;
    }
    if (b >= 0x80) {
        utf8_left_ = b >= 0xC2 && b <= 0xDF   ? 1
                     : b >= 0xE0 && b <= 0xEF ? 2
                     : b >= 0xF0 && b <= 0xF4 ? 3
                                              : 0;
        if (utf8_left_ == 0) {  // not the start of a character
            if (cp437_bytes_) Emit(KeyWord(b, 0), out);
            return;
        }
        state_ = State::kUtf8;
        code_point_ = b & (0x3F >> utf8_left_);
        held_ = static_cast<char>(b);
        return;
    }
    if (b >= 0x20 && b < 0x7F) {
        Emit(CharacterKey(b), out);
        return;
    }
    switch (b) {
        case 0x0D:
        case 0x0A:
            // A pasted text is typed into one answer: its line breaks must neither confirm it
            // nor carry the rest into the next question.
            if (b == 0x0A && after_cr) return;
            if (pasting_)
                paste_break_ = true;
            else
                Emit(kEnter, out);
            return;
        case 0x09:
            Emit(kTab, out);
            return;
        case 0x08:
        case 0x7F:
            if (!pasting_) Emit(kBackspace, out);
            return;
        case 0x03:
            if (!pasting_) out.push_back({true, 0});
            return;
        case 0x1A:
            if (!pasting_) out.push_back({false, 0, true});
            return;
        case 0x00:
            return;
        default:
            // Ctrl+letter, as the BIOS gives it; a paste carries text only.
            if (!pasting_) Emit(CharacterKey(b), out);
            return;
    }
}

void InputDecoder::Escape(std::uint8_t b, std::vector<KeyEvent>& out) {
    switch (b) {
        case '[':
            state_ = State::kCsi;
            held_ += '[';
            return;
        case 'O':
            state_ = State::kSs3;
            held_ += 'O';
            return;
        case ']':
        case 'P':
        case '_':
        case '^':
        case 'X':
            state_ = State::kString;
            return;
        case 0x1B:
            // Esc pressed twice: the first is a key, the second may start a sequence.
            if (!pasting_) Emit(kEsc, out);
            return;
        default:
            break;
    }
    Reset();
    if (b >= 0x20 && b < 0x7F) {
        // Alt with a letter gives the letter's scan code and no character; other Alt keys
        // are of no use to the program.
        const bool letter = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
        if (letter && !pasting_) Emit(Extended(CharacterKey(b) >> 8), out);
        return;
    }
    if (b >= 0x80) {
        Ground(b, out);  // Alt with a non-ASCII character: the character alone
        return;
    }
    // Esc followed at once by another control key: both keys.
    if (!pasting_) Emit(kEsc, out);
    Ground(b, out);
}

void InputDecoder::FinishCsi(std::uint8_t final_byte, std::vector<KeyEvent>& out) {
    const std::string_view body = std::string_view(held_).substr(2);
    const bool skipped = held_[1] == '!';
    const bool private_marker = !body.empty() && body[0] >= 0x3C && body[0] <= 0x3F;
    const bool intermediate = body.find_first_of(" !\"#$%&'()*+,-./") != std::string_view::npos;
    const std::vector<int> p = Parameters(body);
    Reset();
    if (skipped || private_marker || intermediate) return;  // replies and reports, not keys
    if (position_reports_ && final_byte == 'R') {
        if (p.size() == 2 && p[0] >= 1 && p[1] >= 1) positions_.push_back({p[0], p[1]});
        return;
    }
    if (final_byte == '~') {
        if (p[0] == 200 || p[0] == 201) {
            pasting_ = p[0] == 200;
            paste_break_ = false;
        } else if (!pasting_) {
            Emit(TildeKey(p[0]), out);
        }
        return;
    }
    if (pasting_) return;
    if (final_byte == 'Z')
        Emit(kShiftTab, out);
    else
        Emit(LetterKey(final_byte), out);
}

void InputDecoder::Ss3(std::uint8_t b, std::vector<KeyEvent>& out) {
    if (b >= 0x30 && b <= 0x3F && held_.size() < kMaxSequence) {
        held_ += static_cast<char>(b);  // a modifier some terminals put in
        return;
    }
    Reset();
    if (pasting_) return;
    if (b < 0x20 || b >= 0x7F) {
        Ground(b, out);
        return;
    }
    const std::uint16_t key = LetterKey(b);
    Emit(key != 0 ? key : KeypadKey(b), out);
}

std::vector<InputDecoder::Position> InputDecoder::TakePositionReports() {
    std::vector<Position> taken;
    taken.swap(positions_);
    return taken;
}

}  // namespace pc::line
