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

// "38;2;r;g;b" or "38;5;n" (base 38 for the foreground, 48 for the background).
void AppendColour(std::string& out, unsigned base, std::uint32_t code, ColourMode mode) {
    AppendNumber(out, base);
    if (mode == ColourMode::kTrueColour) {
        out += ";2;";
        AppendNumber(out, (code >> 16) & 0xFF);
        out += ';';
        AppendNumber(out, (code >> 8) & 0xFF);
        out += ';';
        AppendNumber(out, code & 0xFF);
    } else {
        out += ";5;";
        AppendNumber(out, code);
    }
}

std::uint32_t ColourCode(const Rgb8& c, ColourMode mode) {
    if (mode == ColourMode::k256) return Nearest256(c);
    return static_cast<std::uint32_t>(c.red) << 16 | c.green << 8 | c.blue;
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

ScreenWriter::ScreenWriter(ColourMode mode, bool synchronized)
    : mode_(mode), synchronized_(synchronized) {
    recent_codes_.fill({Rgb8{}, ColourCode(Rgb8{}, mode)});
}

std::uint32_t ScreenWriter::Code(const Rgb8& colour) {
    if (mode_ == ColourMode::kTrueColour) return ColourCode(colour, mode_);
    // Neighbouring cells mostly share their colours; the 256-colour search is the costly part.
    for (const auto& [rgb, code] : recent_codes_)
        if (rgb == colour) return code;
    recent_codes_[recent_next_] = {colour, ColourCode(colour, mode_)};
    const std::uint32_t code = recent_codes_[recent_next_].second;
    recent_next_ = (recent_next_ + 1) % recent_codes_.size();
    return code;
}

ScreenWriter::Shown ScreenWriter::Resolve(const Look& look) {
    return {look.character, Code(look.fore), Code(look.back), look.blink};
}

void ScreenWriter::MoveTo(int column, int row, std::string& out) {
    if (column == column_ && row == row_) return;
    out += kEsc;
    out += '[';
    AppendNumber(out, static_cast<unsigned>(row + 1));
    if (column != 0) {
        out += ';';
        AppendNumber(out, static_cast<unsigned>(column + 1));
    }
    out += 'H';
    column_ = column;
    row_ = row;
}

void ScreenWriter::SetPen(const Pen& pen, std::string& out) {
    if (pen_known_ && pen == pen_) return;
    std::string codes;
    auto add = [&](auto&& append) {
        if (!codes.empty()) codes += ';';
        append();
    };
    if (!pen_known_) add([&] { codes += '0'; });
    if (!pen_known_ || pen.fore != pen_.fore)
        add([&] { AppendColour(codes, 38, pen.fore, mode_); });
    if (!pen_known_ || pen.back != pen_.back)
        add([&] { AppendColour(codes, 48, pen.back, mode_); });
    if (pen.blink && (!pen_known_ || !pen_.blink)) add([&] { codes += '5'; });
    if (!pen.blink && pen_known_ && pen_.blink) add([&] { codes += "25"; });
    out += kEsc;
    out += '[';
    out += codes;
    out += 'm';
    pen_ = pen;
    pen_known_ = true;
}

void ScreenWriter::Frame(const Picture& picture, std::string& out) {
    const std::size_t start = out.size();
    if (synchronized_) out += kBeginSync;
    const std::size_t body = out.size();
    if (!known_) {
        // Clear with the terminal's own colours, so a larger terminal shows nothing beside the
        // page.
        out += "\x1b[0m\x1b[2J";
        pen_known_ = false;
        column_ = row_ = -1;
        out += "\x1b[?25l";
        cursor_visible_ = false;
    }
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const int i = row * kColumns + column;
            const Shown cell = Resolve(picture.cells[i]);
            if (known_ && cell == shown_[i]) continue;
            MoveTo(column, row, out);
            SetPen({cell.fore, cell.back, cell.blink}, out);
            AppendUtf8(out, Cp437ToUnicode(cell.character));
            shown_[i] = cell;
            // The cursor stays in the last column (line wrap is off); its place after a glyph
            // there is not to be relied on.
            if (++column_ >= kColumns) column_ = row_ = -1;
        }
    }
    known_ = true;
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
    const std::string_view lines[] = {
        "This program needs a terminal of at least 80 x 25.",
        "Please make this window larger.",
    };
    out += "\x1b[0m\x1b[2J\x1b[?25l";
    const int top = std::max(0, (height - 2) / 2);
    for (int i = 0; i < 2 && top + i < height; ++i) {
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
