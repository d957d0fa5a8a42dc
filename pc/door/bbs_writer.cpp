#include "pc/door/bbs_writer.h"

#include <algorithm>
#include <vector>

#include "pc/cp437.h"
#include "pc/door/cterm.h"
#include "pc/line/cursor_moves.h"
#include "pc/line/text_picture.h"

namespace pc::door {
namespace {

// The ANSI colour number of each PC colour (the PC counts blue as 1, ANSI red).
constexpr std::array<std::uint8_t, 8> kAnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};

// After SGR 0 the client draws in its own colours: light grey on black on a board's client, but
// whatever its theme has on a terminal (black on white for xterm's default). A picture drawn in
// the page's colours names both of them after every reset; only a page of plain grey text is
// left in the caller's own, where it reads on any theme.
constexpr std::uint8_t kOwnColour = 16;
constexpr std::uint8_t kGrey = 7, kBlack = 0;

// The nearest of the first `count` standard colours; ties go to the lower number.
std::uint8_t Nearest(const line::Rgb8& colour, int count) {
    const auto& standard = StandardColours();
    int best = 0, best_distance = -1;
    for (int i = 0; i < count; ++i) {
        const int r = standard[i].red - colour.red, g = standard[i].green - colour.green,
                  b = standard[i].blue - colour.blue;
        const int distance = r * r + g * g + b * b;
        if (best_distance < 0 || distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return static_cast<std::uint8_t>(best);
}

// A cell that no page of the program uses (none of its pictures has it, and typing gives nothing
// below 20h): in the program's font as CTerm is sent it, it carries the left arrow, whose own
// code would start a sequence on the line.
constexpr std::uint8_t kLeftArrow = 0x1B, kSpareCell = 0x1C;

Font WithArrowInSpareCell(const Font& font) {
    Font sent = font;
    std::copy_n(font.begin() + kLeftArrow * kGlyphRows, kGlyphRows,
                sent.begin() + kSpareCell * kGlyphRows);
    return sent;
}

bool Bright(std::uint8_t colour) {
    return colour != kOwnColour && (colour & 0x08) != 0;
}

}  // namespace

const std::array<line::Rgb8, 16>& StandardColours() {
    static const std::array<line::Rgb8, 16> colours = [] {
        const ColourTable table = DefaultColourTable();
        std::array<line::Rgb8, 16> c;
        for (std::size_t i = 0; i < c.size(); ++i) c[i] = line::Widen(table[kTextColourEntry[i]]);
        return c;
    }();
    return colours;
}

std::uint8_t NearestStandardColour(const line::Rgb8& colour) {
    return Nearest(colour, 16);
}

std::uint8_t SentGlyph(std::uint8_t character) {
    switch (character) {
        case 0x00:
        case 0xFF:  // blank in the font, and the telnet escape on the line
            return 0x20;
        case 0x07:  // •
            return 0xF9;
        case 0x08:  // ◘
        case 0x0A:  // ◙
            return 0xDB;
        case 0x09:  // ○
            return 'o';
        case 0x0C:  // ♀
            return '+';
        case 0x0D:  // ♪
            return 0x0E;
        case 0x1B:  // ←
            return 0x11;
        default:
            return character;
    }
}

std::uint8_t Utf8Glyph(std::uint8_t character) {
    return character == 0x00 || character == 0xFF ? ' ' : character;
}

void BbsWriter::UseUtf8() {
    if (utf8_) return;
    utf8_ = true;
    known_ = false;
}

// The moves every ANSI-BBS client takes, and CTerm's column address besides; no LF, which a
// board between the door and the caller may turn into CR LF.
line::CursorMoves BbsWriter::Moves() const {
    return {.column_address = cterm_, .control_moves = true, .line_feeds = false};
}

void BbsWriter::MoveTo(int column, int row, std::string& out) {
    const line::Cursor from{column_, row_};
    line::AppendWay(out, line::WayTo(from, column, row, {}, Moves()), from, column, row, {});
    column_ = column;
    row_ = row;
}

// What writing the shown cells from the cursor up to `column` again costs: each in its byte or
// bytes, where the pen draws it as it is and the client moves on after it.
std::size_t BbsWriter::RewriteLength(int column, int row) const {
    if (row != row_ || column_ < 0 || column <= column_) return line::kNoRewrite;
    std::size_t bytes = 0;
    for (int c = column_; c < column; ++c) {
        const Cell& cell = shown_[row * kColumns + c];
        const bool drawn = cell.character == ' '
                               ? cell.back == pen_.back
                               : cell.fore == pen_.fore && cell.back == pen_.back &&
                                     (ice_ || cell.blink == pen_.blink);
        if (!drawn || Control(cell.character)) return line::kNoRewrite;
        bytes += utf8_ ? Utf8Length(Cp437ToUnicode(cell.character)) : 1;
    }
    return bytes;
}

void BbsWriter::Put(int i, const Cell& cell, std::string& out) {
    if (utf8_)
        AppendUtf8(out, Cp437ToUnicode(cell.character));
    else
        out += static_cast<char>(cell.character);
    shown_[i] = cell;
    // A client that takes a control-range byte as a control may not move on; and with line wrap
    // off the cursor's place after the last column is the client's own.
    if (Control(cell.character) || ++column_ >= kColumns) column_ = row_ = -1;
}

bool BbsWriter::Control(std::uint8_t character) const {
    return !utf8_ && (character < 0x20 || character == 0x7F);
}

// Bold and blink are only ever switched off by a reset, which every ANSI-BBS client knows.
void BbsWriter::SetPen(const Cell& cell, std::string& out) {
    const auto fifth = [&](const Cell& c) { return ice_ ? Bright(c.back) : c.blink; };
    if (pen_known_ && pen_.fore == cell.fore && pen_.back == cell.back &&
        fifth(pen_) == fifth(cell))
        return;
    const bool reset =
        !pen_known_ || (Bright(pen_.fore) && !Bright(cell.fore)) || (fifth(pen_) && !fifth(cell));
    const Cell from = reset ? Reset() : pen_;
    std::string codes;
    auto add = [&](unsigned code) {
        if (!codes.empty()) codes += ';';
        line::AppendNumber(codes, code);
    };
    if (reset) add(0);
    if (Bright(cell.fore) && !Bright(from.fore)) add(1);
    if (fifth(cell) && !fifth(from)) add(5);
    // A blank's foreground is whatever the pen has: it is named only where it matters.
    const auto differs = [](std::uint8_t want, std::uint8_t has) {
        return want != kOwnColour && (has == kOwnColour || (want & 7) != (has & 7));
    };
    if (differs(cell.fore, from.fore)) add(30 + kAnsiColour[cell.fore & 7]);
    if (differs(cell.back, from.back)) add(40 + kAnsiColour[cell.back & 7]);
    out += "\x1b[";
    out += codes;
    out += 'm';
    pen_ = cell;
    pen_known_ = true;
}

// The pen after SGR 0: the page's grey on black where the caller's own colours stand for them,
// else nothing known, so that the next pen names both colours.
BbsWriter::Cell BbsWriter::Reset() const {
    return plain_ ? Cell{0, kGrey, kBlack, false} : Cell{0, kOwnColour, kOwnColour, false};
}

BbsWriter::Cell BbsWriter::Wanted(const line::Picture& picture, int i,
                                  const CtermExtras* extras) const {
    const line::Look& look = picture.cells[i];
    Cell cell{utf8_ ? Utf8Glyph(look.character) : SentGlyph(look.character)};
    if (extras && extras->font && look.character == kLeftArrow) cell.character = kSpareCell;
    if (extras) {
        const std::uint8_t attr = (*extras->page)[2 * i + 1];
        const bool bit7 = AttrBit7(attr);
        cell.fore = Foreground(attr);
        cell.back = Background(attr) | (ice_ && bit7 && !extras->blink ? 8 : 0);
        cell.blink = !ice_ && bit7 && extras->blink;
    } else {
        cell.fore = NearestStandardColour(look.fore);
        cell.back = Nearest(look.back, ice_ ? 16 : 8);
        cell.blink = !ice_ && look.blink;
    }
    // A glyph in its background's colour shows nothing (a picture faded to black).
    if (cell.fore == cell.back) cell.character = ' ';
    return cell;
}

void BbsWriter::Frame(const line::Picture& picture, std::string& out, const CtermExtras* extras) {
    // Attribute bit 7 means one thing for the whole screen: blinking while any cell blinks,
    // a bright background otherwise.
    const bool ice = std::none_of(picture.cells.begin(), picture.cells.end(),
                                  [](const line::Look& look) { return look.blink; });
    if (known_ && ice != ice_) known_ = false;
    ice_ = ice;
    if (!(cterm_ && extras && extras->page)) extras = nullptr;
    if (extras) Extensions(*extras, out);
    std::array<Cell, kCells> wanted;
    bool text = false, only_text = true;
    for (int i = 0; i < kCells; ++i) {
        wanted[i] = Wanted(picture, i, extras);
        const Cell& c = wanted[i];
        const bool blank = c.character == ' ';
        text = text || !blank;
        only_text = only_text && c.back == kBlack && (blank || (c.fore == kGrey && !c.blink));
    }
    // Plain grey text on black (the credits) in the caller's own colours; anything else names
    // its black, so that a terminal with a light theme shows the page as it is.
    const bool plain = text && only_text;
    if (known_ && plain != plain_) known_ = false;
    if (!known_) {
        plain_ = plain;
        out += ice_ ? "\x1b[?33h" : "\x1b[?33l";
        // The erase takes the pen's background: black named, or the caller's own.
        out += plain_ ? "\x1b[0m" : "\x1b[0;40m";
        out += "\x1b[2J\x1b[?25l";
        pen_ = Reset();
        pen_.back = kBlack;
        pen_known_ = true;
        shown_.fill(Cell{' ', pen_.fore, kBlack, false});
        column_ = row_ = -1;
        cursor_visible_ = false;
        known_ = true;
    }
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const int i = row * kColumns + column;
            Cell cell = wanted[i];
            if (cell.character == ' ') {
                // A blank shows only its background: any pen with that background draws it.
                if (shown_[i].character == ' ' && shown_[i].back == cell.back) continue;
                cell.fore = pen_.fore;
                if (!ice_) cell.blink = pen_.blink;
            }
            if (cell == shown_[i]) continue;
            // The cells up to it written again where that is shorter than moving over them.
            const line::Cursor from{column_, row_};
            const line::Way way =
                line::WayTo(from, column, row, {}, Moves(), RewriteLength(column, row));
            if (way.kind == line::Way::kRewrite) {
                for (int c = column_; c < column; ++c)
                    Put(row * kColumns + c, shown_[row * kColumns + c], out);
            } else {
                line::AppendWay(out, way, from, column, row, {});
                column_ = column;
                row_ = row;
            }
            SetPen(cell, out);
            Put(i, cell, out);
        }
    }
    if (picture.cursor_visible) {
        MoveTo(picture.cursor_column, picture.cursor_row, out);
        if (!cursor_visible_) out += "\x1b[?25h";
    } else if (cursor_visible_) {
        out += "\x1b[?25l";
    }
    cursor_visible_ = picture.cursor_visible;
}

void BbsWriter::UseCterm(int font_slot) {
    if (cterm_) return;
    cterm_ = true;
    font_slot_ = font_slot;
    palette_ = StandardColours();
    known_ = false;
}

// The font before the cells, so that no cell shows in the wrong one; the colours the cells are
// matched against are the ones the client has from here on.
void BbsWriter::Extensions(const CtermExtras& extras, std::string& out) {
    if (extras.font && (!font_loaded_ || loaded_font_ != *extras.font)) {
        out += FontUpload(WithArrowInSpareCell(*extras.font), font_slot_);
        loaded_font_ = *extras.font;
        font_loaded_ = true;
    }
    const int slot = extras.font ? font_slot_ : 0;
    if (slot != selected_slot_) {
        out += FontSelection(slot);
        selected_slot_ = slot;
    }
    std::vector<std::pair<int, line::Rgb8>> changed;
    for (int c = 0; c < 16; ++c)
        if (extras.colours[c] != palette_[c]) changed.emplace_back(c, extras.colours[c]);
    if (changed.empty()) return;
    out += PaletteChange(changed);
    palette_ = extras.colours;
}

std::string BbsWriter::Leave() const {
    std::string out(LeaveSequence());
    if (cterm_) {
        out += kPaletteReset;
        if (selected_slot_ != 0) out += FontSelection(0);
    }
    return out;
}

std::string_view BbsWriter::EnterSequence() {
    return "\x1b[?7l\x1b[?25l";
}

std::string_view BbsWriter::LeaveSequence() {
    return "\x1b[0m\x1b[?33l\x1b[?7h\x1b[?25h";
}

}  // namespace pc::door
