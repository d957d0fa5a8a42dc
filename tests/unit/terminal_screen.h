#pragma once
// A terminal's screen as bytes leave it: cells with their glyphs and colours, the pen, the
// cursor. It does what a VT-style terminal does with line wrap off and erasing in the current
// background colour, and keeps a note of every byte or sequence it does not know, so the writer
// is caught sending something a terminal might take another way. Colours of the 256-colour
// palette are those of xterm's default table; the 16 standard colours and the terminal's
// default colours are nobody's to know, so they never equal a page colour.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/cp437.h"
#include "pc/machine.h"
#include "pc/terminal/screen_writer.h"

namespace testing_support {

using pc::line::Picture;
using pc::line::Rgb8;
using pc::terminal::ColourMode;

// A colour the terminal shows: nullopt for its default colour or a standard one.
using ModelColour = std::optional<Rgb8>;

struct ModelCell {
    char32_t glyph = U' ';
    ModelColour fore, back;
    bool blink = false;
};

inline Rgb8 XtermPalette(int index) {
    if (index >= 232) {
        const auto level = static_cast<std::uint8_t>(8 + 10 * (index - 232));
        return {level, level, level};
    }
    const int cube = index - 16;
    auto level = [](int i) { return static_cast<std::uint8_t>(i == 0 ? 0 : 55 + 40 * i); };
    return {level(cube / 36), level(cube / 6 % 6), level(cube % 6)};
}

class TerminalScreen {
  public:
    // `erases_in_colour`: erasing leaves the current background colour (most terminals), or the
    // terminal's default one (GNU screen).
    explicit TerminalScreen(bool erases_in_colour = true, int columns = pc::kColumns,
                            int rows = pc::kRows)
        : erases_in_colour_(erases_in_colour),
          columns_(columns),
          rows_(rows),
          cells_(static_cast<std::size_t>(columns * rows)) {}

    void Feed(std::string_view bytes) {
        pending_ += bytes;
        std::size_t i = 0;
        while (i < pending_.size()) {
            const std::size_t used = Step(std::string_view(pending_).substr(i));
            if (used == 0) break;  // the rest of a sequence is still to come
            i += used;
        }
        pending_.erase(0, i);
    }

    // Someone else's screen: every cell holds a glyph in colours no page has, the pen is odd
    // and the cursor stands anywhere. A writer that draws a page over it must leave no trace.
    void Scramble() {
        for (ModelCell& c : cells_) c = {U'#', Rgb8{1, 2, 3}, Rgb8{3, 2, 1}, true};
        fore_ = Rgb8{9, 9, 9};
        back_ = Rgb8{7, 7, 7};
        blink_ = true;
        column_ = columns_ / 2;
        row_ = rows_ / 2;
        cursor_visible_ = true;
    }

    // The terminal takes REP (a fault where it does not).
    void TakeRepeats(bool on) { repeats_ = on; }

    const ModelCell& At(int column, int row) const {
        return cells_[static_cast<std::size_t>(row * columns_ + column)];
    }
    int column() const { return column_; }
    int row() const { return row_; }
    bool cursor_visible() const { return cursor_visible_; }
    bool in_update() const { return in_update_; }
    const std::vector<std::string>& faults() const { return faults_; }

  private:
    // Takes one byte, character or sequence from the front of `in`; 0 when it is cut short.
    std::size_t Step(std::string_view in) {
        const auto b = static_cast<unsigned char>(in[0]);
        if (b == 0x1B) return Escape(in);
        // A repeat takes the glyph printed just before it, nothing else.
        if (b < 0x20) last_glyph_.reset();
        if (b == '\r') {
            column_ = 0;
            return 1;
        }
        if (b == '\n') {
            // Raw mode: down a line in the same column; below the last row the screen scrolls.
            if (row_ < rows_ - 1) {
                ++row_;
            } else {
                cells_.erase(cells_.begin(), cells_.begin() + columns_);
                cells_.resize(static_cast<std::size_t>(columns_ * rows_));
            }
            return 1;
        }
        if (b == '\b') {
            if (column_ > 0) --column_;
            return 1;
        }
        if (b == '\a') return 1;
        if (b < 0x20 || b == 0x7F) {
            Fault("control byte " + std::to_string(b));
            return 1;
        }
        const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        if (in.size() < length) return 0;
        char32_t code = length == 1 ? b : b & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k)
            code = code << 6 | (static_cast<unsigned char>(in[k]) & 0x3F);
        Print(code);
        return length;
    }

    void Print(char32_t glyph) {
        last_glyph_ = glyph;
        Cell(column_, row_) = {glyph, fore_, back_, blink_};
        // Line wrap is off: the last column takes every further glyph.
        if (column_ < columns_ - 1) ++column_;
    }

    std::size_t Escape(std::string_view in) {
        if (in.size() < 2) return 0;
        if (in[1] != '[') {
            Fault("escape " + std::string(in.substr(0, 2)));
            return 2;
        }
        std::size_t end = 2;
        while (end < in.size() && !(in[end] >= 0x40 && in[end] <= 0x7E)) ++end;
        if (end == in.size()) return 0;
        const std::string_view params = in.substr(2, end - 2);
        Csi(params, in[end], std::string(in.substr(0, end + 1)));
        return end + 1;
    }

    void Csi(std::string_view params, char final, const std::string& whole) {
        const std::optional<char32_t> last = std::exchange(last_glyph_, std::nullopt);
        if (!params.empty() && params[0] == '?') {
            Mode(params.substr(1), final, whole);
            return;
        }
        std::vector<int> n;
        std::size_t at = 0;
        for (;;) {
            const std::size_t semi = params.find(';', at);
            const std::string_view p = params.substr(at, semi - at);
            for (char c : p)
                if (c < '0' || c > '9') return Fault("sequence " + whole);
            n.push_back(p.empty() ? -1 : std::stoi(std::string(p)));  // -1: left out
            if (semi == std::string_view::npos) break;
            at = semi + 1;
        }
        auto arg = [&](std::size_t k, int fallback) {
            return k < n.size() && n[k] > 0 ? n[k] : fallback;
        };
        switch (final) {
            case 'H':
                row_ = Clamp(arg(0, 1) - 1, rows_);
                column_ = Clamp(arg(1, 1) - 1, columns_);
                return;
            case 'A':
                row_ = Clamp(row_ - arg(0, 1), rows_);
                return;
            case 'B':
                row_ = Clamp(row_ + arg(0, 1), rows_);
                return;
            case 'C':
                column_ = Clamp(column_ + arg(0, 1), columns_);
                return;
            case 'D':
                column_ = Clamp(column_ - arg(0, 1), columns_);
                return;
            case 'G':
                column_ = Clamp(arg(0, 1) - 1, columns_);
                return;
            case 'd':
                row_ = Clamp(arg(0, 1) - 1, rows_);
                return;
            case 'X':
                for (int k = 0; k < arg(0, 1) && column_ + k < columns_; ++k)
                    Cell(column_ + k, row_) = Erased();
                return;
            case 'J':
                if (arg(0, 0) != 2) return Fault("sequence " + whole);
                for (ModelCell& c : cells_) c = Erased();
                return;
            case 'm':
                return Sgr(n, whole);
            case 'b':
                if (!repeats_ || !last) return Fault("repeat " + whole);
                for (int k = 0; k < arg(0, 1); ++k) Print(*last);
                return;
            default:
                Fault("sequence " + whole);
        }
    }

    void Mode(std::string_view params, char final, const std::string& whole) {
        if (final != 'h' && final != 'l') return Fault("sequence " + whole);
        const bool on = final == 'h';
        if (params == "25")
            cursor_visible_ = on;
        else if (params == "2026")
            in_update_ = on;
        else if (params != "1049" && params != "7" && params != "2004")
            Fault("mode " + whole);
    }

    void Sgr(const std::vector<int>& n, const std::string& whole) {
        // mlterm ignores a sequence of more than ten parameters whole.
        if (n.size() > 10) return Fault("too many parameters in " + whole);
        for (std::size_t k = 0; k < n.size(); ++k) {
            const int p = n[k] < 0 ? 0 : n[k];
            if (p == 0) {
                fore_ = back_ = std::nullopt;
                blink_ = false;
            } else if (p == 5) {
                blink_ = true;
            } else if (p == 25) {
                blink_ = false;
            } else if (p == 39 || p == 49) {
                (p == 39 ? fore_ : back_) = std::nullopt;
            } else if ((p == 38 || p == 48) && k + 2 < n.size() && n[k + 1] == 5) {
                const int index = n[k + 2];
                (p == 38 ? fore_ : back_) =
                    index >= 16 && index <= 255 ? ModelColour(XtermPalette(index)) : std::nullopt;
                if (index < 16 || index > 255) Fault("palette colour in " + whole);
                k += 2;
            } else if ((p == 38 || p == 48) && k + 4 < n.size() && n[k + 1] == 2) {
                for (std::size_t c = k + 2; c <= k + 4; ++c)
                    if (n[c] < 0 || n[c] > 255) Fault("component in " + whole);
                (p == 38 ? fore_ : back_) =
                    Rgb8{static_cast<std::uint8_t>(n[k + 2]), static_cast<std::uint8_t>(n[k + 3]),
                         static_cast<std::uint8_t>(n[k + 4])};
                k += 4;
            } else {
                return Fault("attribute in " + whole);
            }
        }
    }

    ModelCell Erased() const {
        return {U' ', std::nullopt, erases_in_colour_ ? back_ : std::nullopt, false};
    }
    static int Clamp(int v, int size) { return v < 0 ? 0 : v >= size ? size - 1 : v; }
    ModelCell& Cell(int column, int row) {
        return cells_[static_cast<std::size_t>(row * columns_ + column)];
    }
    void Fault(std::string what) {
        if (faults_.size() < 20) faults_.push_back(std::move(what));
    }

    bool erases_in_colour_;
    bool repeats_ = false;
    std::optional<char32_t> last_glyph_;  // the glyph a REP would repeat
    int columns_, rows_;
    std::vector<ModelCell> cells_;
    ModelColour fore_, back_;
    bool blink_ = false;
    int column_ = 0, row_ = 0;
    bool cursor_visible_ = true;
    bool in_update_ = false;
    std::string pending_;
    std::vector<std::string> faults_;
};

// The colour a terminal of `mode` shows for `colour`.
inline Rgb8 AsShown(const Rgb8& colour, ColourMode mode) {
    return mode == ColourMode::k256 ? XtermPalette(pc::terminal::Nearest256(colour)) : colour;
}

// Where the screen does not look like the picture, told for the first few cells; empty when it
// does. A space shows only its background, and so does a glyph in its own background's colour;
// under the cursor a cell's foreground counts too, since a terminal may draw the cursor in it.
// The page's first cell is at (`left`, `top`) of the screen.
inline std::string Differences(const TerminalScreen& screen, const Picture& picture,
                               ColourMode mode, int left = 0, int top = 0) {
    std::string out;
    int told = 0;
    auto tell = [&](std::string what) {
        if (++told <= 5) out += what + "\n";
    };
    for (const std::string& f : screen.faults()) tell("unknown to a terminal: " + f);
    auto code = [](char32_t glyph) {
        char text[16];
        std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(glyph));
        return std::string(text);
    };
    auto name = [](const ModelColour& c) {
        if (!c) return std::string("default");
        return std::to_string(c->red) + "," + std::to_string(c->green) + "," +
               std::to_string(c->blue);
    };
    for (int row = 0; row < pc::kRows; ++row) {
        for (int column = 0; column < pc::kColumns; ++column) {
            const auto& want = picture.cells[row * pc::kColumns + column];
            const ModelCell& have = screen.At(left + column, top + row);
            const Rgb8 fore = AsShown(want.fore, mode), back = AsShown(want.back, mode);
            const char32_t glyph = pc::Cp437ToUnicode(want.character);
            const bool under_cursor = picture.cursor_visible && picture.cursor_column == column &&
                                      picture.cursor_row == row;
            const bool blank = (glyph == U' ' || fore == back) && !under_cursor;
            const bool same =
                have.back == back &&
                (blank ? have.glyph == U' ' || (have.glyph == glyph && have.fore == back)
                       : have.glyph == glyph && have.fore == fore &&
                             (have.blink == want.blink || glyph == U' '));
            if (!same)
                tell("cell " + std::to_string(column) + "," + std::to_string(row) + ": shows " +
                     code(have.glyph) + " in " + name(have.fore) + " on " + name(have.back) +
                     (have.blink ? " blinking" : "") + ", the page " + code(glyph) + " in " +
                     name(fore) + " on " + name(back) + (want.blink ? " blinking" : ""));
        }
    }
    if (screen.cursor_visible() != picture.cursor_visible)
        tell(std::string("the cursor is ") + (screen.cursor_visible() ? "shown" : "hidden"));
    else if (picture.cursor_visible && (screen.column() != left + picture.cursor_column ||
                                        screen.row() != top + picture.cursor_row))
        tell("the cursor stands at " + std::to_string(screen.column()) + "," +
             std::to_string(screen.row()));
    if (screen.in_update()) tell("a synchronized update is left open");
    if (told > 5) out += "and " + std::to_string(told - 5) + " more\n";
    return out;
}

}  // namespace testing_support
