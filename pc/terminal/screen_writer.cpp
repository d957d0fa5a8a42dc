#include "pc/terminal/screen_writer.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "pc/cp437.h"

namespace pc::terminal {
namespace {

constexpr std::string_view kEsc = "\x1b";
constexpr std::string_view kBeginSync = "\x1b[?2026h";
constexpr std::string_view kEndSync = "\x1b[?2026l";

void AppendNumber(std::string& out, unsigned n) {
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (count > 0) out += digits[--count];
}

// "ESC [ n F", the count left out when it is 1.
void AppendCsi(std::string& out, unsigned n, char final) {
    out += "\x1b[";
    if (n != 1) AppendNumber(out, n);
    out += final;
}

// Codes of 24-bit colour that the 256-colour palette has exactly carry its index instead.
constexpr std::uint32_t kPaletteCode = 1u << 24;

// "38;2;r;g;b" or "38;5;n" (base 38 for the foreground, 48 for the background).
void AppendColour(std::string& out, unsigned base, std::uint32_t code, ColourMode mode) {
    AppendNumber(out, base);
    if (mode == ColourMode::kTrueColour && !(code & kPaletteCode)) {
        out += ";2;";
        AppendNumber(out, (code >> 16) & 0xFF);
        out += ';';
        AppendNumber(out, (code >> 8) & 0xFF);
        out += ';';
        AppendNumber(out, code & 0xFF);
    } else {
        out += ";5;";
        AppendNumber(out, code & 0xFF);
    }
}

std::uint32_t ColourCode(const Rgb8& c, ColourMode mode) {
    if (mode == ColourMode::k256) return Nearest256(c);
    return static_cast<std::uint32_t>(c.red) << 16 | c.green << 8 | c.blue;
}

// The writer's code: in 24-bit colour the palette's index where it gives exactly the colour,
// being shorter to name.
std::uint32_t WriterCode(const Rgb8& c, ColourMode mode) {
    const std::uint8_t index = Nearest256(c);
    if (mode == ColourMode::k256) return index;
    if (Palette256(index) == c) return kPaletteCode | index;
    return ColourCode(c, mode);
}

std::size_t Utf8Length(std::uint8_t character) {
    const char32_t c = Cp437ToUnicode(character);
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool StartsWithAny(std::string_view text, std::initializer_list<std::string_view> prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](std::string_view p) { return text.substr(0, p.size()) == p; });
}

// What a cell shows after the run: a character in its own background's colour (a page faded
// out, or hidden on purpose) shows nothing, and is not left in the scrollback to be found.
std::uint8_t ShownCharacter(const Look& look) {
    return look.fore == look.back ? 0x20 : look.character;
}

bool IsBlank(const Look& look) {
    const std::uint8_t c = ShownCharacter(look);
    return (c == 0x00 || c == 0x20 || c == 0xFF) && look.back == Rgb8{};
}

}  // namespace

ColourMode DetectColourMode(std::string_view term, std::string_view colorterm, bool in_tmux) {
    if (colorterm == "truecolor" || colorterm == "24bit") return ColourMode::kTrueColour;
    if (Contains(term, "-direct") || Contains(term, "truecolor") || Contains(term, "24bit"))
        return ColourMode::kTrueColour;
    // tmux turns 24-bit colours into the nearest its own terminal can show.
    if (in_tmux) return ColourMode::kTrueColour;
    // Terminals that have taken 24-bit colour for years, whatever TERM they claim.
    if (StartsWithAny(term, {"xterm", "kitty", "alacritty", "wezterm", "foot", "contour", "iterm",
                             "vte", "konsole", "ghostty", "rio", "tmux"}))
        return ColourMode::kTrueColour;
    return ColourMode::k256;
}

bool DetectErasesInColour(std::string_view term, bool in_tmux) {
    // GNU screen erases in the terminal's default colour unless told otherwise; tmux, which
    // claims to be screen, does not.
    return in_tmux || term.substr(0, 6) != "screen";
}

Rgb8 Palette256(std::uint8_t index) {
    if (index >= 232) {
        const auto level = static_cast<std::uint8_t>(8 + 10 * (index - 232));
        return {level, level, level};
    }
    auto level = [](int i) { return static_cast<std::uint8_t>(i == 0 ? 0 : 55 + 40 * i); };
    const int cube = index - 16;
    return {level(cube / 36), level(cube / 6 % 6), level(cube % 6)};
}

Rgb8 Widen(const Rgb6& c) {
    auto widen = [](std::uint8_t v) { return static_cast<std::uint8_t>((v * 255 + 31) / 63); };
    return {widen(c.red), widen(c.green), widen(c.blue)};
}

std::uint8_t Nearest256(const Rgb8& c) {
    constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
    auto nearest_level = [&](int v) {
        int best = 0;
        for (int i = 1; i < 6; ++i)
            if (std::abs(kLevels[i] - v) < std::abs(kLevels[best] - v)) best = i;
        return best;
    };
    auto distance = [&](int r, int g, int b) {
        return (r - c.red) * (r - c.red) + (g - c.green) * (g - c.green) +
               (b - c.blue) * (b - c.blue);
    };
    const int r = nearest_level(c.red), g = nearest_level(c.green), b = nearest_level(c.blue);
    const int cube = distance(kLevels[r], kLevels[g], kLevels[b]);
    // Grey ramp 232..255: 8, 18, ..., 238.
    const int average = (c.red + c.green + c.blue) / 3;
    const int grey = std::clamp((average - 8 + 5) / 10, 0, 23);
    const int level = 8 + 10 * grey;
    if (distance(level, level, level) < cube) return static_cast<std::uint8_t>(232 + grey);
    return static_cast<std::uint8_t>(16 + 36 * r + 6 * g + b);
}

Picture PictureOf(const Machine& m) {
    Picture p;
    std::array<Rgb8, 16> colours;
    for (std::uint8_t c = 0; c < 16; ++c) colours[c] = Widen(m.TextColour(c));
    for (int i = 0; i < kCells; ++i) {
        const std::uint8_t attr = m.page[2 * i + 1];
        std::uint8_t back = Background(attr);
        const bool bit7 = AttrBit7(attr);
        if (bit7 && !m.blink) back |= 0x08;
        p.cells[i] = {m.page[2 * i], colours[Foreground(attr)], colours[back], bit7 && m.blink};
    }
    p.cursor_column = m.bios.CursorColumn();
    p.cursor_row = m.bios.CursorRow();
    p.cursor_visible = !CursorHiddenBit(m.bios.CursorShape()) && p.cursor_column < kColumns &&
                       p.cursor_row < kRows;
    return p;
}

ScreenWriter::ScreenWriter(ColourMode mode, bool synchronized, bool erase_in_colour)
    : mode_(mode), synchronized_(synchronized), erase_in_colour_(erase_in_colour) {
    recent_codes_.fill({Rgb8{}, WriterCode(Rgb8{}, mode)});
}

std::uint32_t ScreenWriter::Code(const Rgb8& colour) {
    // Neighbouring cells mostly share their colours; the 256-colour search is the costly part.
    for (const auto& [rgb, code] : recent_codes_)
        if (rgb == colour) return code;
    recent_codes_[recent_next_] = {colour, WriterCode(colour, mode_)};
    const std::uint32_t code = recent_codes_[recent_next_].second;
    recent_next_ = (recent_next_ + 1) % recent_codes_.size();
    return code;
}

// A space shows only its background, and so does a glyph in its own background's colour: both
// are the same blank to the terminal, whatever the pen's foreground and blinking. Not under the
// cursor, which a terminal may draw in the cell's foreground.
ScreenWriter::Shown ScreenWriter::Resolve(const Look& look, bool under_cursor) {
    const std::uint32_t fore = Code(look.fore), back = Code(look.back);
    if (!under_cursor && (Cp437ToUnicode(look.character) == U' ' || fore == back))
        return {0x20, kAnyColour, back, false};
    return {look.character, fore, back, look.blink};
}

std::string ScreenWriter::Move(int from_column, int from_row, int column, int row) {
    if (column == from_column && row == from_row) return "";
    std::string best = "\x1b[";
    if (row != 0 || column != 0) AppendNumber(best, static_cast<unsigned>(row + 1));
    if (column != 0) {
        best += ';';
        AppendNumber(best, static_cast<unsigned>(column + 1));
    }
    best += 'H';
    if (from_column < 0) return best;
    std::string relative;
    if (row != from_row)
        AppendCsi(relative, static_cast<unsigned>(std::abs(row - from_row)),
                  row > from_row ? 'B' : 'A');
    if (column != from_column) {
        std::string across, absolute;
        AppendCsi(across, static_cast<unsigned>(std::abs(column - from_column)),
                  column > from_column ? 'C' : 'D');
        AppendCsi(absolute, static_cast<unsigned>(column + 1), 'G');
        relative += across.size() <= absolute.size() ? across : absolute;
    }
    return relative.size() < best.size() ? relative : best;
}

void ScreenWriter::MoveTo(int column, int row, std::string& out) {
    out += Move(column_, row_, column, row);
    column_ = column;
    row_ = row;
}

ScreenWriter::Pen ScreenWriter::PenFor(const Pen& from, const Shown& cell,
                                       std::uint32_t next_fore) {
    if (cell.fore != kAnyColour) return {cell.fore, cell.back, cell.blink};
    Pen pen = from.fore == kUnknownColour ? Pen{kDefaultColour, kDefaultColour, false} : from;
    pen.back = cell.back;
    // The sequence is sent anyway: it may as well name the colour the next glyph needs.
    if (!(pen == from) && next_fore != kAnyColour) pen.fore = next_fore;
    return pen;
}

std::string ScreenWriter::PenChange(const Pen& from, const Pen& to) const {
    if (from == to) return "";
    std::string codes;
    auto add = [&](auto&& append) {
        if (!codes.empty()) codes += ';';
        append();
    };
    Pen was = from;
    if (from.fore == kUnknownColour) {
        add([&] { codes += '0'; });
        was = {kDefaultColour, kDefaultColour, false};
    }
    if (to.fore != was.fore) add([&] { AppendColour(codes, 38, to.fore, mode_); });
    if (to.back != was.back) add([&] { AppendColour(codes, 48, to.back, mode_); });
    if (to.blink != was.blink) add([&] { codes += to.blink ? "5" : "25"; });
    return "\x1b[" + codes + "m";
}

void ScreenWriter::SetPen(const Pen& pen, std::string& out) {
    out += PenChange(pen_, pen);
    pen_ = pen;
}

void ScreenWriter::Put(int column, int row, const Shown& cell, std::uint32_t next_fore,
                       std::string& out) {
    MoveTo(column, row, out);
    SetPen(PenFor(pen_, cell, next_fore), out);
    AppendUtf8(out, Cp437ToUnicode(cell.character));
    shown_[row * kColumns + column] = cell;
    // The cursor stays in the last column (line wrap is off); its place after a glyph there is
    // not to be relied on.
    if (++column_ >= kColumns) column_ = row_ = -1;
}

// Writes the cells of the row that differ from what the terminal shows. Between two of them
// the cursor is moved or the cells in between are written again, whichever is shorter; a run
// of blanks of one background is erased when that is shorter than writing it.
void ScreenWriter::PaintRow(int row, const std::array<Shown, kColumns>& want, std::string& out) {
    const Shown* shown = &shown_[row * kColumns];
    auto next_dirty = [&](int from) {
        while (from < kColumns && shown[from] == want[from]) ++from;
        return from;
    };
    // The foreground of the next glyph to be written from `from` on.
    auto next_fore = [&](int from) {
        for (int c = next_dirty(from); c < kColumns; c = next_dirty(c + 1))
            if (want[c].fore != kAnyColour) return want[c].fore;
        return kAnyColour;
    };
    int column = next_dirty(0);
    while (column < kColumns) {
        if (erase_in_colour_ && want[column].fore == kAnyColour) {
            int end = column, last = column;
            for (; end < kColumns && want[end] == want[column]; ++end)
                if (!(shown[end] == want[end])) last = end;
            end = last + 1;
            const int next = next_dirty(end);
            std::string erase;
            AppendCsi(erase, static_cast<unsigned>(end - column), 'X');
            auto onward = [&](int from) {
                return next < kColumns ? Move(from < kColumns ? from : -1, row, next, row).size()
                                       : 0;
            };
            if (erase.size() + onward(column) <
                static_cast<std::size_t>(end - column) + onward(end)) {
                MoveTo(column, row, out);
                SetPen(PenFor(pen_, want[column], next_fore(end)), out);
                out += erase;
                std::copy(&want[column], &want[end], &shown_[row * kColumns + column]);
                column = next;
                continue;
            }
        }
        Put(column, row, want[column], next_fore(column + 1), out);
        const int next = next_dirty(column + 1);
        if (next >= kColumns) break;
        if (next - column - 1 <= kMostRewritten && column_ == column + 1) {
            // Written again, the cells in between cost their glyphs and any change of pen.
            Pen pen = pen_;
            std::size_t rewrite = 0;
            for (int c = column + 1; c < next; ++c) {
                const Pen to = PenFor(pen, shown[c], kAnyColour);
                rewrite += PenChange(pen, to).size() + Utf8Length(shown[c].character);
                pen = to;
            }
            const std::uint32_t fore = next_fore(next);
            rewrite += PenChange(pen, PenFor(pen, want[next], fore)).size();
            const std::size_t move = Move(column_, row, next, row).size() +
                                     PenChange(pen_, PenFor(pen_, want[next], fore)).size();
            if (rewrite < move)
                for (int c = column + 1; c < next; ++c) Put(c, row, shown[c], kAnyColour, out);
        }
        column = next;
    }
}

void ScreenWriter::Frame(const Picture& picture, std::string& out) {
    const std::size_t start = out.size();
    if (synchronized_) out += kBeginSync;
    const std::size_t body = out.size();
    if (!known_) {
        // Clear with the terminal's own colours, so a larger terminal shows nothing beside the
        // page.
        out += "\x1b[0m\x1b[2J";
        pen_ = {kDefaultColour, kDefaultColour, false};
        shown_.fill({0x20, kAnyColour, kDefaultColour, false});
        column_ = row_ = -1;
        out += "\x1b[?25l";
        cursor_visible_ = false;
        known_ = true;
    }
    const int cursor =
        picture.cursor_visible ? picture.cursor_row * kColumns + picture.cursor_column : -1;
    std::array<Shown, kColumns> want;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const int i = row * kColumns + column;
            want[column] = Resolve(picture.cells[i], i == cursor);
        }
        PaintRow(row, want, out);
    }
    if (picture.cursor_visible) {
        MoveTo(picture.cursor_column, picture.cursor_row, out);
        if (!cursor_visible_) out += "\x1b[?25h";
    } else if (cursor_visible_) {
        out += "\x1b[?25l";
    }
    cursor_visible_ = picture.cursor_visible;
    if (out.size() == body) {
        out.resize(start);  // nothing changed: nothing sent
        return;
    }
    if (synchronized_) out += kEndSync;
}

void ScreenWriter::TooSmallNotice(int width, int height, std::string& out) {
    std::string size = "This one is ";
    AppendNumber(size, static_cast<unsigned>(std::max(0, width)));
    size += " x ";
    AppendNumber(size, static_cast<unsigned>(std::max(0, height)));
    size += ". Please make the window larger,";
    const std::string_view lines[] = {
        "This program needs a terminal of at least 80 x 25.",
        size,
        "or press Ctrl+C to quit.",
    };
    constexpr int kLines = 3;
    out += "\x1b[0m\x1b[2J\x1b[?25l";
    const int top = std::max(0, (height - kLines) / 2);
    for (int i = 0; i < kLines && top + i < height; ++i) {
        const std::string_view line =
            lines[i].substr(0, static_cast<std::size_t>(std::max(0, width)));
        const int left = std::max(0, (width - static_cast<int>(line.size())) / 2);
        out += kEsc;
        out += '[';
        AppendNumber(out, static_cast<unsigned>(top + i + 1));
        out += ';';
        AppendNumber(out, static_cast<unsigned>(left + 1));
        out += 'H';
        out += line;
    }
    known_ = false;
    cursor_visible_ = false;
}

void ScreenWriter::AskForSize(int columns, int rows, std::string& out) {
    out += "\x1b[8;";
    AppendNumber(out, static_cast<unsigned>(rows));
    out += ';';
    AppendNumber(out, static_cast<unsigned>(columns));
    out += 't';
}

std::string_view ScreenWriter::EnterSequence() {
    // Alternate screen, line wrap off, cursor hidden, pastes bracketed.
    return "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?2004h";
}

std::string_view ScreenWriter::LeaveSequence() {
    return "\x1b[?2026l\x1b[0m\x1b[?2004l\x1b[?7h\x1b[?1049l\x1b[?25h";
}

void ScreenWriter::Reprint(const Picture& picture, ColourMode mode, int width, std::string& out) {
    auto cell = [&](int column, int row) -> const Look& {
        return picture.cells[row * kColumns + column];
    };
    auto row_end = [&](int row) {
        int end = kColumns;
        while (end > 0 && IsBlank(cell(end - 1, row))) --end;
        return end;
    };
    int rows = kRows;
    while (rows > 0 && row_end(rows - 1) == 0) --rows;
    const int columns = std::clamp(width, 0, kColumns);
    for (int row = 0; row < rows; ++row) {
        const int end = std::min(row_end(row), columns);
        bool coloured = false;
        Rgb8 fore{}, back{};
        for (int column = 0; column < end; ++column) {
            const Look& look = cell(column, row);
            if (!coloured || look.fore != fore || look.back != back) {
                // Black behind the page is the terminal's own background after the run.
                out += "\x1b[0;";
                AppendColour(out, 38, ColourCode(look.fore, mode), mode);
                if (look.back != Rgb8{}) {
                    out += ';';
                    AppendColour(out, 48, ColourCode(look.back, mode), mode);
                }
                out += 'm';
                fore = look.fore;
                back = look.back;
                coloured = true;
            }
            AppendUtf8(out, Cp437ToUnicode(ShownCharacter(look)));
        }
        if (coloured) out += "\x1b[0m";
        out += "\r\n";
    }
}

}  // namespace pc::terminal
