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
// Below this many changed cells, painting along the rows is as short as it gets.
constexpr int kFewChanges = 16;

std::uint32_t ColourCode(const line::Rgb8& c, ColourMode mode) {
    if (mode == ColourMode::k256) return Nearest256(c);
    return static_cast<std::uint32_t>(c.red) << 16 | c.green << 8 | c.blue;
}

// The writer's code: in 24-bit colour the palette's index where it gives exactly the colour,
// being shorter to name.
std::uint32_t WriterCode(const line::Rgb8& c, ColourMode mode) {
    const std::uint8_t index = Nearest256(c);
    if (mode == ColourMode::k256) return index;
    if (Palette256(index) == c) return kPaletteCode | index;
    return ColourCode(c, mode);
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
std::uint8_t ShownCharacter(const line::Look& look) {
    return look.fore == look.back ? 0x20 : look.character;
}

// The console's own text colour, light grey on black, as a mode set leaves the colour table.
constexpr line::Rgb8 kConsoleGrey{170, 170, 170};

bool IsBlank(const line::Look& look) {
    const std::uint8_t c = ShownCharacter(look);
    return (c == 0x00 || c == 0x20 || c == 0xFF) && look.back == line::Rgb8{};
}

}  // namespace

namespace {

// The process a multiplexer's variable names: STY "pid.tty.host", TMUX "socket,pid,session".
long PidIn(std::string_view value, char before, std::size_t field) {
    for (std::size_t i = 0; i < field; ++i) {
        const std::size_t comma = value.find(',');
        if (comma == std::string_view::npos) return 0;
        value.remove_prefix(comma + 1);
    }
    value = value.substr(0, value.find(before));
    long pid = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

// A terminal that says who it is by a variable of its own (which SSH does not pass on), and is
// known to show 24-bit colours: the entry TERM names is often one it shares with terminals that
// do not (xterm's above all), and cannot tell them apart.
bool OwnVariableSaysDirectColour(const Environment& env) {
    // Apple's Terminal and mlterm claim to be xterm; neither shows 24-bit colours (mlterm
    // draws the nearest of its 256).
    const std::string_view program = env("TERM_PROGRAM");
    if (program == "Apple_Terminal" || !env("MLTERM").empty()) return false;
    const std::string_view vte = env("VTE_VERSION");
    if (!vte.empty() && std::atoi(std::string(vte).c_str()) >= 3600) return true;
    for (const char* own :
         {"XTERM_VERSION", "KONSOLE_VERSION", "KITTY_WINDOW_ID", "ALACRITTY_WINDOW_ID",
          "ALACRITTY_SOCKET", "WEZTERM_PANE", "WT_SESSION"})
        if (!env(own).empty()) return true;
    for (const char* name :
         {"iTerm.app", "WezTerm", "vscode", "ghostty", "Hyper", "Tabby", "rio", "contour"})
        if (program == name) return true;
    return false;
}

// Without an entry for TERM, its name: the terminals that have taken 24-bit colour for years.
bool NamedForDirectColour(std::string_view term) {
    return term == "st" ||
           StartsWithAny(term, {"xterm", "kitty", "alacritty", "wezterm", "foot", "contour",
                                "iterm", "vte", "konsole", "ghostty", "rio", "tmux", "st-"});
}

// With an entry: st's own (st, st-256color, which st sets TERM to) leave out the 24-bit colours
// st has always shown, and st sets no variable of its own, so only its name can say it.
bool EntryLeavesOutDirectColour(std::string_view term) {
    return term == "st" || StartsWithAny(term, {"st-"});
}

// Terminals known to keep a title stack, by the variables they set (which SSH does not pass on)
// or by TERM: terminfo has no capability for one.
bool KnownForTitleStack(const Environment& env, std::string_view term) {
    for (const char* own : {"XTERM_VERSION", "VTE_VERSION", "KONSOLE_VERSION", "KITTY_WINDOW_ID",
                            "ALACRITTY_WINDOW_ID", "ALACRITTY_SOCKET", "WEZTERM_PANE", "MLTERM"})
        if (!env(own).empty()) return true;
    return Contains(term, "kitty") ||
           StartsWithAny(term, {"alacritty", "wezterm", "foot", "mlterm"});
}

}  // namespace

Multiplexer InnermostMultiplexer(const Environment& env, const NearestAncestor& nearest) {
    const std::string_view term = env("TERM"), sty = env("STY"), tmux = env("TMUX");
    if (StartsWithAny(term, {"dvtm"})) return Multiplexer::kDvtm;
    if (StartsWithAny(term, {"tmux"})) return Multiplexer::kTmux;
    if (StartsWithAny(term, {"screen"})) {
        if (!sty.empty() && !tmux.empty()) {
            const long screen = PidIn(sty, '.', 0), tmux_server = PidIn(tmux, ',', 1);
            return tmux_server && nearest({screen, tmux_server}) == tmux_server
                       ? Multiplexer::kTmux
                       : Multiplexer::kScreen;
        }
        return tmux.empty() ? Multiplexer::kScreen : Multiplexer::kTmux;
    }
    return tmux.empty() ? Multiplexer::kNone : Multiplexer::kTmux;
}

TerminalTraits DetectTerminal(const Environment& env, const TermCaps& entry, Multiplexer inner) {
    const std::string_view term = env("TERM"), colorterm = env("COLORTERM");
    TerminalTraits traits;
    switch (inner) {
        case Multiplexer::kTmux:
            // tmux turns 24-bit colours into the nearest its own terminal can show, keeps a
            // title stack for each pane, and erases in the pen's colour.
            return {ColourMode::kTrueColour, true, true, entry.found && entry.repeats};
        case Multiplexer::kScreen:
        case Multiplexer::kDvtm:
            // They speak for themselves: only their entry counts (GNU screen by default erases
            // in the terminal's own colour, dvtm too), and neither keeps titles.
            traits.colours = entry.direct_colour ? ColourMode::kTrueColour : ColourMode::k256;
            traits.erases_in_colour = entry.found && entry.erases_in_colour;
            traits.repeats = entry.found && entry.repeats;
            return traits;
        case Multiplexer::kNone:
            break;
    }
    // The entry, else what the terminal says of itself; the names of terminals only where the
    // database has no entry for TERM (and for st, whose entries leave its colours out).
    const bool direct =
        entry.direct_colour || colorterm == "truecolor" || colorterm == "24bit" ||
        OwnVariableSaysDirectColour(env) ||
        (entry.found ? EntryLeavesOutDirectColour(term) : NamedForDirectColour(term));
    traits.colours = direct ? ColourMode::kTrueColour : ColourMode::k256;
    traits.title_stack = KnownForTitleStack(env, term);
    traits.erases_in_colour = !entry.found || entry.erases_in_colour;
    traits.repeats = entry.found && entry.repeats;
    return traits;
}

line::Rgb8 Palette256(std::uint8_t index) {
    if (index >= 232) {
        const auto level = static_cast<std::uint8_t>(8 + 10 * (index - 232));
        return {level, level, level};
    }
    auto level = [](int i) { return static_cast<std::uint8_t>(i == 0 ? 0 : 55 + 40 * i); };
    const int cube = index - 16;
    return {level(cube / 36), level(cube / 6 % 6), level(cube % 6)};
}

std::uint8_t Nearest256(const line::Rgb8& c) {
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

ScreenWriter::ScreenWriter(ColourMode mode, bool synchronized, bool erase_in_colour, bool repeats)
    : style_{mode, erase_in_colour, repeats}, synchronized_(synchronized) {
    recent_codes_.fill({line::Rgb8{}, WriterCode(line::Rgb8{}, mode)});
}

std::uint32_t ScreenWriter::Code(const line::Rgb8& colour) {
    // Neighbouring cells mostly share their colours; the 256-colour search is the costly part.
    for (const auto& [rgb, code] : recent_codes_)
        if (rgb == colour) return code;
    recent_codes_[recent_next_] = {colour, WriterCode(colour, style_.mode)};
    const std::uint32_t code = recent_codes_[recent_next_].second;
    recent_next_ = (recent_next_ + 1) % recent_codes_.size();
    return code;
}

// A space shows only its background, and so does a glyph in its own background's colour: both
// are the same blank to the terminal, whatever the pen's foreground and blinking. Not under the
// cursor, which a terminal may draw in the cell's foreground.
Shown ScreenWriter::Resolve(const line::Look& look, bool under_cursor) {
    const std::uint32_t fore = Code(look.fore), back = Code(look.back);
    if (!under_cursor && (Cp437ToUnicode(look.character) == U' ' || fore == back))
        return {0x20, kAnyColour, back, false};
    return {look.character, fore, back, look.blink};
}

void ScreenWriter::Frame(const line::Picture& picture, std::string& out) {
    const std::size_t start = out.size();
    if (synchronized_) out += kBeginSync;
    const std::size_t body = out.size();
    if (!known_) {
        const std::uint32_t black = Code(line::Rgb8{});
        out += "\x1b[0;";
        AppendColour(out, 48, black, style_.mode);
        out += "m\x1b[2J\x1b[?25l";
        state_ = {};
        state_.pen = {kDefaultColour, black, false};
        state_.left = std::max(0, (width_ - kColumns) / 2);
        state_.top = std::max(0, (height_ - kRows) / 2);
        if (style_.erase_in_colour)
            state_.cells.fill({0x20, kAnyColour, black, false});
        else
            PaintBorder(out);
        cursor_visible_ = false;
        known_ = true;
    }
    const int cursor =
        picture.cursor_visible ? picture.cursor_row * kColumns + picture.cursor_column : -1;
    Page want;
    for (int i = 0; i < kCells; ++i) want[i] = Resolve(picture.cells[i], i == cursor);
    int changed = 0;
    for (int i = 0; i < kCells; ++i) changed += !(want[i] == state_.cells[i]);
    if (changed < kFewChanges) {
        PaintByRows(state_, want, style_, out);
    } else {
        // Both ways are tried; the shorter is sent.
        TerminalState by_pens = state_;
        std::string pens;
        PaintByPens(by_pens, want, style_, pens);
        const std::size_t before = out.size();
        TerminalState by_rows = state_;
        PaintByRows(by_rows, want, style_, out);
        if (pens.size() < out.size() - before) {
            out.resize(before);
            out += pens;
            state_ = by_pens;
        } else {
            state_ = by_rows;
        }
    }
    if (picture.cursor_visible) {
        MoveTo(state_, picture.cursor_column, picture.cursor_row, out);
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

void ScreenWriter::Fit(int width, int height) {
    width_ = width;
    height_ = height;
    known_ = false;
}

void ScreenWriter::PaintBorder(std::string& out) const {
    auto blanks = [&](int column, int row, int count) {
        if (count <= 0) return;
        out += "\x1b[";
        line::AppendNumber(out, static_cast<unsigned>(row + 1));
        out += ';';
        line::AppendNumber(out, static_cast<unsigned>(column + 1));
        out += 'H';
        out.append(static_cast<std::size_t>(count), ' ');
    };
    const int right = state_.left + kColumns;
    for (int row = 0; row < height_; ++row) {
        if (row < state_.top || row >= state_.top + kRows) {
            blanks(0, row, width_);
        } else {
            blanks(0, row, state_.left);
            blanks(right, row, width_ - right);
        }
    }
}

void ScreenWriter::TooSmallNotice(int width, int height, int status_rows, std::string& out) {
    std::string size = "This one is ";
    line::AppendNumber(size, static_cast<unsigned>(std::max(0, width)));
    size += " x ";
    line::AppendNumber(size, static_cast<unsigned>(std::max(0, height)));
    size += ". Please make the window larger,";
    // The rows tmux's status line takes are why a window of the right size is too small.
    const bool status_short = status_rows > 0 && height < kRows && height + status_rows >= kRows;
    const std::string status = std::string("tmux's status line takes ") +
                               (status_rows == 1 ? "a row" : "rows") +
                               " of it (tmux set status off),";
    const std::string_view lines[] = {
        "This program needs a terminal of at least 80 x 25.",
        size,
        status_short ? std::string_view(status) : "or press Ctrl+C to quit.",
        "or press Ctrl+C to quit.",
    };
    const int kLines = status_short ? 4 : 3;
    out += "\x1b[0m\x1b[2J\x1b[?25l";
    const int top = std::max(0, (height - kLines) / 2);
    for (int i = 0; i < kLines && top + i < height; ++i) {
        const std::string_view line =
            lines[i].substr(0, static_cast<std::size_t>(std::max(0, width)));
        const int left = std::max(0, (width - static_cast<int>(line.size())) / 2);
        out += kEsc;
        out += '[';
        line::AppendNumber(out, static_cast<unsigned>(top + i + 1));
        out += ';';
        line::AppendNumber(out, static_cast<unsigned>(left + 1));
        out += 'H';
        out += line;
    }
    known_ = false;
    cursor_visible_ = false;
}

void ScreenWriter::AskForSize(int columns, int rows, std::string& out) {
    out += "\x1b[8;";
    line::AppendNumber(out, static_cast<unsigned>(rows));
    out += ';';
    line::AppendNumber(out, static_cast<unsigned>(columns));
    out += 't';
}

std::string ScreenWriter::EnterSequence(bool title) {
    // The window's title, where the terminal can give it back, kept on its title stack and set
    // to the program's name; alternate screen, line wrap off, cursor hidden, pastes bracketed.
    std::string out = title ? "\x1b[22;0t\x1b]0;RAVIVOZU\x1b\\" : "";
    return out + "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?2004h";
}

std::string ScreenWriter::LeaveSequence(bool title) {
    // The page is cleared before the alternate screen is left: a terminal that has none (GNU
    // screen by default) would otherwise keep it under what comes after, the page printed
    // again after the run or the shell's lines after a stop.
    std::string out = "\x1b[0m\x1b[H\x1b[2J\x1b[?2004l\x1b[?7h\x1b[?1049l\x1b[?25h";
    if (title) out += "\x1b[23;0t";
    return out;
}

std::string_view ScreenWriter::RepeatQuestion() {
    return "\x1b[2H \x1b[3b\x1b[6n";
}

std::string_view ScreenWriter::EndUpdate() {
    return kEndSync;
}

bool ScreenWriter::UpdateLeftOpen(std::string_view sent) {
    const std::size_t begin = sent.rfind(kBeginSync);
    if (begin == std::string_view::npos) return false;
    const std::size_t end = sent.rfind(kEndSync);
    return end == std::string_view::npos || end < begin;
}

void ScreenWriter::Reprint(const line::Picture& picture, ColourMode mode, int width,
                           std::string& out) {
    auto cell = [&](int column, int row) -> const line::Look& {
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
    bool plain = true;
    for (int i = 0; i < rows * kColumns && plain; ++i) {
        const line::Look& look = picture.cells[i];
        plain = IsBlank(look) || (look.fore == kConsoleGrey && look.back == line::Rgb8{});
    }
    for (int row = 0; row < rows; ++row) {
        // A picture stays a whole block of its own colours, black included.
        const int end = plain ? std::min(row_end(row), columns) : columns;
        // Each row starts and ends in the terminal's own pen.
        const Pen own{kDefaultColour, kDefaultColour, false};
        Pen pen = own;
        for (int column = 0; column < end; ++column) {
            const line::Look& look = cell(column, row);
            if (!plain) {
                const Pen wanted{ColourCode(look.fore, mode), ColourCode(look.back, mode), false};
                AppendPenChange(out, pen, wanted, mode);
                pen = wanted;
            }
            AppendUtf8(out, Cp437ToUnicode(ShownCharacter(look)));
        }
        if (!(pen == own)) out += "\x1b[0m";
        out += "\r\n";
    }
}

}  // namespace pc::terminal
