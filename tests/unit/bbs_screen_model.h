#pragma once
// A caller's screen as an ANSI-BBS client keeps it (CTerm's rules): code page 437 glyphs for
// every byte but the controls it acts on, 80x25, the cursor moved to the next line as soon as
// the last column is written while line wrap is on. It takes only the sequences a door may
// send and fails the test on anything else.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace testing_support {

class BbsScreenModel {
  public:
    struct Cell {
        std::uint8_t character = ' ';
        std::uint8_t fore = 7, back = 0;  // PC colours 0-15
        bool blink = false;
    };

    void Feed(std::string_view bytes) {
        for (char c : bytes) Byte(static_cast<std::uint8_t>(c));
    }

    const Cell& At(int column, int row) const { return cells_[row * 80 + column]; }
    bool scrolled() const { return scrolled_; }
    bool cursor_visible() const { return cursor_visible_; }
    int column() const { return column_; }
    int row() const { return row_; }
    bool in_sequence() const { return !sequence_.empty(); }

  private:
    static constexpr std::array<std::uint8_t, 8> kPcColour = {0, 4, 2, 6, 1, 5, 3, 7};

    void Byte(std::uint8_t b) {
        if (!sequence_.empty()) {
            sequence_ += static_cast<char>(b);
            if (sequence_.size() == 2) {
                if (b != '[') Fail();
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
            case 0x00:
            case 0x08:
            case 0x09:
            case 0x0A:
            case 0x0C:
            case 0x0D:
                ADD_FAILURE() << "control byte " << int(b) << " on the line";
                return;
            default:
                Put(b);
        }
    }

    void Put(std::uint8_t b) {
        Cell& cell = cells_[row_ * 80 + column_];
        cell.character = b;
        cell.fore = static_cast<std::uint8_t>(kPcColour[fore_] | (bold_ ? 8 : 0));
        cell.back = static_cast<std::uint8_t>(kPcColour[back_] | (blink_ && ice_ ? 8 : 0));
        cell.blink = blink_ && !ice_;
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

    void Sequence() {
        const char final_byte = sequence_.back();
        std::string_view body = std::string_view(sequence_).substr(2, sequence_.size() - 3);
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
            case 'C':
                if (n.size() > 1) return Fail();
                column_ = std::min(79, column_ + arg(0, 1));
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

    Cell Erased() const {
        return {' ', static_cast<std::uint8_t>(kPcColour[fore_] | (bold_ ? 8 : 0)),
                static_cast<std::uint8_t>(kPcColour[back_] | (blink_ && ice_ ? 8 : 0)),
                blink_ && !ice_};
    }

    void Sgr(int code) {
        if (code == 0) {
            fore_ = 7;
            back_ = 0;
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
        for (char c : sequence_) shown += c == '\x1b' ? std::string("ESC") : std::string(1, c);
        ADD_FAILURE() << "sequence not for a door: " << shown;
    }

    std::array<Cell, 2000> cells_{};
    std::string sequence_;
    int column_ = 0, row_ = 0;
    int fore_ = 7, back_ = 0;
    bool bold_ = false, blink_ = false, ice_ = false, wrap_ = true, cursor_visible_ = true;
    bool scrolled_ = false;
};

}  // namespace testing_support
