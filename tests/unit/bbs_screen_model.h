#pragma once
// A caller's screen as an ANSI-BBS client keeps it (CTerm's rules): code page 437 glyphs for
// every byte but the controls it acts on, 80x25, the cursor moved to the next line as soon as
// the last column is written while line wrap is on. It takes only the sequences a door may
// send (the cursor moved by address, by CUU, CUD, CUF and CUB, by CR, LF and BS, and to a
// column only as CTerm) and fails the test on anything else. As CTerm it takes its extensions too,
// by their documented grammar: fonts loaded (DCS CTerm:Font) and selected (CSI 0;n SP D), palette
// entries set (OSC 4) and reset (OSC 104).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

class BbsScreenModel {
  public:
    struct Rgb {
        std::uint8_t red = 0, green = 0, blue = 0;
        friend bool operator==(const Rgb&, const Rgb&) = default;
    };
    // `first_free_font`: as CTerm, the lowest slot that takes a font; below are its own.
    explicit BbsScreenModel(bool cterm = false, int first_free_font = 43)
        : cterm_(cterm), first_free_font_(first_free_font) {
        ResetPalette();
    }
    // A terminal rather than a board's client: its own colours, which SGR 0 and the erase give
    // and which it starts with, are its theme's (black on white on a light one), told apart
    // from the PC's black and grey as kOwn. With `utf8`, each character is one cell, and every
    // control byte but ESC, BEL and the moves a fault.
    static BbsScreenModel Terminal(bool utf8) {
        BbsScreenModel model;
        model.utf8_ = utf8;
        model.own_colours_ = true;
        model.Sgr(0);
        model.cells_.fill(model.Erased());
        return model;
    }
    static BbsScreenModel Utf8() { return Terminal(true); }

    // The terminal's own foreground or background.
    static constexpr std::uint8_t kOwn = 16;
    struct Cell {
        std::uint8_t character = ' ';     // as a code page 437 client shows it
        std::uint8_t fore = 7, back = 0;  // PC colours 0-15, or kOwn
        bool blink = false;
        char32_t glyph = ' ';  // as a UTF-8 client shows it
    };

    void Feed(std::string_view bytes) {
        // The cast matters where char is signed: 0xDB would otherwise arrive as a negative number
        // and miss the range checks.
        for (char c : bytes) Byte(static_cast<std::uint8_t>(c));
    }

    // Column and row count from 0 here, while the cursor sequence counts from 1. Neither is
    // range-checked.
    const Cell& At(int column, int row) const { return cells_[row * 80 + column]; }
    bool scrolled() const { return scrolled_; }
    bool cursor_visible() const { return cursor_visible_; }
    int column() const { return column_; }
    int row() const { return row_; }
    // True from ESC until the final byte of a CSI sequence. An OSC or DCS string is kept in text_
    // and does not count.
    bool in_sequence() const { return !sequence_.empty(); }
    // The colour a PC colour 0-15 shows in now (CTerm's palette is in ANSI order).
    Rgb Shown(std::uint8_t pc_colour) const {
        // The low three bits are translated and the brightness bit is kept: PC colour 9, bright
        // blue, reads palette entry 4 | 8 = 12.
        return palette_[kPcColour[pc_colour & 7] | (pc_colour & 8)];
    }
    // The font cells show in: empty for code page 437, else the loaded font's 4096 bytes.
    std::string font() const {
        if (slot_ == 0) return {};
        const auto it = fonts_.find(slot_);
        // A slot that was selected but never loaded gives "missing", which cannot be taken for a
        // font of 4096 bytes or for code page 437.
        return it == fonts_.end() ? std::string("missing") : it->second;
    }
    const std::vector<std::string>& answers() const { return answers_; }

  private:
    // Exchanges the red and blue bits, so 1 and 4 trade places, as do 3 and 6. The table is its
    // own inverse and serves both directions, from ANSI to PC colours and back.
    static constexpr std::array<std::uint8_t, 8> kPcColour = {0, 4, 2, 6, 1, 5, 3, 7};

    void Byte(std::uint8_t b) {
        if (utf8_ && sequence_.empty() && text_.empty() && (b >= 0x80 || utf8_left_ > 0))
            return Utf8Byte(b);
        if (!text_.empty()) {
            text_ += static_cast<char>(b);
            if (text_.size() > 8000) ADD_FAILURE() << "endless string " << text_.substr(0, 20);
            if (text_.ends_with("\x1b\\")) {
                String(text_.substr(2, text_.size() - 4));
                text_.clear();
            }
            return;
        }
        if (!sequence_.empty()) {
            sequence_ += static_cast<char>(b);
            if (sequence_.size() == 2) {
                if (cterm_ && (b == ']' || b == 'P')) {
                    text_ = sequence_;
                    sequence_.clear();
                } else if (b != '[') {
                    Fail();
                }
                return;
            }
            if (b >= 0x40 && b <= 0x7E) {
                Sequence();
                sequence_.clear();
            } else if (b < 0x20 || b > 0x3F || sequence_.size() > 16) {
                Fail();
            }
            return;
        }
        switch (b) {
            case 0x1B:
                sequence_ = "\x1b";
                return;
            case 0x07:
                return;
            case 0x08:  // a column left, never past the first
                column_ = std::max(0, column_ - 1);
                return;
            case 0x0A:  // a row down, the screen scrolled up below the last
                if (row_ == 24)
                    scrolled_ = true;
                else
                    ++row_;
                return;
            case 0x0D:
                column_ = 0;
                return;
            case 0x00:
            case 0x09:
            case 0x0C:
                ADD_FAILURE() << "control byte " << int(b) << " on the line";
                return;
            default:
                if (utf8_ && (b < 0x20 || b == 0x7F))
                    return (void)(ADD_FAILURE() << "control byte " << int(b) << " on the line");
                Put(b, b);
        }
    }

    void Utf8Byte(std::uint8_t b) {
        if (utf8_left_ == 0) {
            // The lead byte tells how many continuation bytes follow. The value -1 marks 0x80 to
            // 0xBF, which cannot begin a character.
            utf8_left_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
            if (utf8_left_ < 0 || b >= 0xF8) {
                utf8_left_ = 0;
                return (void)(ADD_FAILURE() << "not UTF-8: " << int(b));
            }
            // Keeps just the payload bits of the lead byte: with two bytes to come the mask is
            // 0x0F, so 0xE2 leaves 2.
            code_point_ = b & (0x3F >> utf8_left_);
            return;
        }
        if ((b & 0xC0) != 0x80) {
            utf8_left_ = 0;
            return (void)(ADD_FAILURE() << "UTF-8 cut short by " << int(b));
        }
        // Each continuation byte adds six bits: E2 96 88 goes from 0x2 to 0x96 to 0x2588, which is
        // then drawn as one cell.
        code_point_ = code_point_ << 6 | (b & 0x3F);
        if (--utf8_left_ == 0) Put(0, code_point_);
    }

    void Put(std::uint8_t b, char32_t glyph) {
        Cell& cell = cells_[row_ * 80 + column_];
        cell.character = b;
        cell.glyph = glyph;
        const Cell pen = Erased();
        cell.fore = pen.fore;
        cell.back = pen.back;
        cell.blink = pen.blink;
        if (column_ < 79) {
            ++column_;
        } else if (wrap_) {
            // CTerm wraps at once, and below the last row the screen scrolls.
            column_ = 0;
            if (row_ == 24)
                scrolled_ = true;
            else
                ++row_;
        }
    }

    std::vector<int> Numbers(std::string_view body) const {
        // -1 stands for a number left out, so "5;" gives {5, -1} and an empty body gives {-1}. An
        // empty result is thus free to mean that the body held a foreign character.
        std::vector<int> numbers{-1};
        for (char c : body) {
            if (c == ';')
                numbers.push_back(-1);
            else if (c >= '0' && c <= '9')
                numbers.back() = (numbers.back() < 0 ? 0 : numbers.back() * 10) + (c - '0');
            else
                return {};
        }
        return numbers;
    }

    void ResetPalette() {
        for (int i = 0; i < 16; ++i) {
            // In ANSI order bit 0 is red, bit 1 green, bit 2 blue and bit 3 brightness: entry 1 is
            // AA/00/00 and entry 9 is FF/55/55.
            const std::uint8_t level = (i & 8) ? 0xFF : 0xAA, low = (i & 8) ? 0x55 : 0;
            palette_[i] = {(i & 1) ? level : low, (i & 2) ? level : low, (i & 4) ? level : low};
        }
        palette_[3] = {0xAA, 0x55, 0x00};  // brown, not dark yellow
        palette_[0] = {0, 0, 0};
    }

    static int Hex(std::string_view two) {
        int v = 0;
        for (char c : two) {
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= c - '0';
            else if (c >= 'a' && c <= 'f')
                v |= c - 'a' + 10;
            else
                return -1;
        }
        // The length is checked as well, and capital hex digits are refused, so "f", "FF" and
        // "fff" all give -1.
        return two.size() == 2 ? v : -1;
    }

    static std::string Base64(std::string_view text) {
        constexpr std::string_view kDigits =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        std::uint32_t bits = 0;
        int count = 0;
        for (char c : text) {
            if (c == '=') break;
            const std::size_t v = kDigits.find(c);
            if (v == std::string_view::npos) return "bad";
            bits = bits << 6 | static_cast<std::uint32_t>(v);
            // Each digit brings six bits, and a byte leaves as soon as eight are waiting. "QQ=="
            // collects twelve bits, 0x410, puts out 0x41 and drops the four left over.
            if ((count += 6) >= 8) {
                count -= 8;
                out += static_cast<char>(bits >> count & 0xFF);
            }
        }
        return out;
    }

    // An OSC or DCS text without its introducer and terminator.
    void String(const std::string& text) {
        const std::string_view body = std::string_view(text);
        if (text_[1] == ']') {
            if (body == "104") return ResetPalette();
            if (!body.starts_with("4;")) return (void)(ADD_FAILURE() << "OSC " << text);
            std::string_view rest = body.substr(2);
            // One string may set several entries, as in "4;1;rgb:aa/00/00;2;rgb:00/aa/00". Each is
            // applied as it is read, so those before a faulty entry remain set.
            while (!rest.empty()) {
                const std::size_t semi = rest.find(';');
                const int index = std::atoi(std::string(rest.substr(0, semi)).c_str());
                if (semi == std::string_view::npos || index < 0 || index > 15)
                    return (void)(ADD_FAILURE() << "OSC " << text);
                rest.remove_prefix(semi + 1);
                // rgb:RR/GG/BB
                if (rest.size() < 12 || !rest.starts_with("rgb:") || rest[6] != '/' ||
                    rest[9] != '/')
                    return (void)(ADD_FAILURE() << "OSC " << text);
                const int r = Hex(rest.substr(4, 2)), g = Hex(rest.substr(7, 2)),
                          b = Hex(rest.substr(10, 2));
                if (r < 0 || g < 0 || b < 0) return (void)(ADD_FAILURE() << "OSC " << text);
                palette_[index] = {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                   static_cast<std::uint8_t>(b)};
                rest.remove_prefix(12);
                if (!rest.empty()) {
                    if (rest[0] != ';') return (void)(ADD_FAILURE() << "OSC " << text);
                    rest.remove_prefix(1);
                }
            }
            return;
        }
        // DCS CTerm:Font:<slot>:<base64>
        constexpr std::string_view kFont = "CTerm:Font:";
        if (!body.starts_with(kFont)) return (void)(ADD_FAILURE() << "DCS " << text.substr(0, 20));
        const std::string_view rest = body.substr(kFont.size());
        const std::size_t colon = rest.find(':');
        const int slot = std::atoi(std::string(rest.substr(0, colon)).c_str());
        // atoi gives 0 when there are no digits, and with the default first free slot of 43 that
        // is refused like any other low slot.
        if (colon == std::string_view::npos || slot < first_free_font_ || slot > 255)
            return (void)(ADD_FAILURE() << "font slot in " << text.substr(0, 20));
        const std::string font = Base64(rest.substr(colon + 1));
        if (font.size() != 4096) ADD_FAILURE() << "a font of " << font.size() << " bytes";
        fonts_[slot] = font;
    }

    void Sequence() {
        const char final_byte = sequence_.back();
        std::string_view body = std::string_view(sequence_).substr(2, sequence_.size() - 3);
        if (cterm_ && final_byte == 'D' && body.ends_with(' ')) {
            const auto n = Numbers(body.substr(0, body.size() - 1));
            if (n.size() != 2 || n[0] != 0 || (n[1] != 0 && n[1] < first_free_font_)) return Fail();
            slot_ = n[1];
            return;
        }
        if (body.empty() && final_byte == 'c') {
            if (cterm_) answers_.push_back("\x1b[=67;84;101;114;109;1;316c");
            return;
        }
        if (!body.empty() && body[0] == '?') {
            const auto n = Numbers(body.substr(1));
            const bool set = final_byte == 'h';
            if (n.size() != 1 || (final_byte != 'h' && final_byte != 'l')) return Fail();
            if (n[0] == 25)
                cursor_visible_ = set;
            else if (n[0] == 7)
                wrap_ = set;
            else if (n[0] == 33)
                ice_ = set;
            else
                Fail();
            return;
        }
        const auto n = Numbers(body);
        if (n.empty()) return Fail();
        const auto arg = [&](std::size_t i, int fallback) {
            return i < n.size() && n[i] >= 0 ? n[i] : fallback;
        };
        switch (final_byte) {
            case 'H':
                if (n.size() > 2) return Fail();
                row_ = std::clamp(arg(0, 1), 1, 25) - 1;
                column_ = std::clamp(arg(1, 1), 1, 80) - 1;
                return;
            case 'A':
            case 'B':
            case 'C':
            case 'D':
                if (n.size() > 1) return Fail();
                if (final_byte == 'A') row_ = std::max(0, row_ - arg(0, 1));
                if (final_byte == 'B') row_ = std::min(24, row_ + arg(0, 1));
                if (final_byte == 'C') column_ = std::min(79, column_ + arg(0, 1));
                if (final_byte == 'D') column_ = std::max(0, column_ - arg(0, 1));
                return;
            case 'G':  // CTerm's, not every client's
                if (!cterm_ || n.size() > 1) return Fail();
                column_ = std::clamp(arg(0, 1), 1, 80) - 1;
                return;
            case 'J':
                if (n.size() != 1 || n[0] != 2) return Fail();
                for (Cell& cell : cells_) cell = Erased();
                row_ = column_ = 0;  // ED 2 homes the cursor on an ANSI-BBS screen
                return;
            case 'm':
                for (const int code : n) Sgr(code < 0 ? 0 : code);
                return;
            default:
                Fail();
        }
    }

    // A cell in the pen: what is written and what an erase leaves.
    Cell Erased() const {
        const auto colour = [](int c, bool bright) {
            return c < 0 ? kOwn : static_cast<std::uint8_t>(kPcColour[c] | (bright ? 8 : 0));
        };
        return {' ', colour(fore_, bold_), colour(back_, blink_ && ice_), blink_ && !ice_};
    }

    void Sgr(int code) {
        if (code == 0) {
            fore_ = own_colours_ ? -1 : 7;
            back_ = own_colours_ ? -1 : 0;
            bold_ = blink_ = false;
        } else if (code == 1) {
            bold_ = true;
        } else if (code == 5) {
            blink_ = true;
        } else if (code >= 30 && code <= 37) {
            fore_ = code - 30;
        } else if (code >= 40 && code <= 47) {
            back_ = code - 40;
        } else {
            ADD_FAILURE() << "SGR " << code;
        }
    }

    void Fail() {
        std::string shown;
        // ESC is spelled out so that printing the failure does not send a live sequence to the
        // terminal running the tests.
        for (char c : sequence_) shown += c == '\x1b' ? std::string("ESC") : std::string(1, c);
        ADD_FAILURE() << "sequence not for a door: " << shown;
    }

    std::array<Cell, 2000> cells_{};
    bool cterm_;
    int first_free_font_;
    bool utf8_ = false;
    bool own_colours_ = false;
    int utf8_left_ = 0;  // continuation bytes still to come
    char32_t code_point_ = 0;
    std::array<Rgb, 16> palette_{};
    std::map<int, std::string> fonts_;
    int slot_ = 0;
    std::vector<std::string> answers_;
    std::string text_;  // an OSC or DCS under way
    std::string sequence_;
    int column_ = 0, row_ = 0;
    int fore_ = 7, back_ = 0;  // ANSI colours 0-7, or -1: the terminal's own
    bool bold_ = false, blink_ = false, ice_ = false, wrap_ = true, cursor_visible_ = true;
    bool scrolled_ = false;
};

}  // namespace testing_support
