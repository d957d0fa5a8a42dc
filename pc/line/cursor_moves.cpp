/*
 * Plans a cursor move by its cost in bytes, then writes it. WayTo prices the absolute address
 * first, then lets each other way replace it only when strictly shorter, so a tie keeps the
 * earlier one. AppendWay turns the chosen Way into bytes and must get the same start, target and
 * origin, since a Way holds no distances. The lengths counted in WayTo have to match what
 * AppendWay emits.
 */
#include "pc/line/cursor_moves.h"

#include <cstdlib>

#include "pc/line/text_picture.h"

namespace pc::line {
namespace {

// Right up to 9999; larger numbers also count as 4.
std::size_t Digits(unsigned n) {
    return n < 10 ? 1 : n < 100 ? 2 : n < 1000 ? 3 : 4;
}

}  // namespace

// Callers skip moves of 0, because terminals commonly take a count of 0 as 1.
void AppendCsi(std::string& out, unsigned n, char final) {
    out += "\x1b[";
    if (n != 1) AppendNumber(out, n);
    out += final;
}

std::size_t CsiLength(unsigned n) {
    return 3 + (n != 1 ? Digits(n) : 0);
}

Way WayTo(Cursor from, int column, int row, PageOrigin origin, const CursorMoves& moves,
          std::size_t rewrite) {
    if (column == from.column && row == from.row) return {};
    const auto to_row = static_cast<unsigned>(origin.top + row + 1);
    const auto to_column = static_cast<unsigned>(origin.left + column + 1);
    Way way{Way::kAddress, false, Way::kNone,
            3 + (to_row != 1 || to_column != 1 ? Digits(to_row) : 0) +
                (to_column != 1 ? 1 + Digits(to_column) : 0)};
    // With the row unknown, only the address is sure to arrive.
    if (from.row < 0) return way;
    const auto rows = static_cast<unsigned>(std::abs(row - from.row));
    // LF wins for one to three rows: 3 bytes against 4 for ESC [ 3 B, but at four rows it is a tie
    // and CUD stays.
    const bool line_feeds = moves.line_feeds && row > from.row && rows < CsiLength(rows);
    const std::size_t down = row == from.row ? 0 : line_feeds ? rows : CsiLength(rows);
    if (from.column >= 0) {
        const auto columns = static_cast<unsigned>(std::abs(column - from.column));
        Way::Across across = Way::kNone;
        std::size_t length = 0;
        if (columns != 0) {
            across = Way::kAlong;
            length = CsiLength(columns);
            if (moves.control_moves && column < from.column && columns < length)
                across = Way::kBackspaces, length = columns;
            if (moves.column_address && CsiLength(to_column) < length)
                across = Way::kToColumn, length = CsiLength(to_column);
        }
        if (down + length < way.length) way = {Way::kRelative, line_feeds, across, down + length};
    }
    // CR needs no known column, so this also serves after a glyph in the last column. From column
    // 10, row 4 to column 0, row 5 with origin 0, CR LF takes 2 bytes against 4 for the address.
    if (moves.control_moves && row >= from.row) {
        const std::size_t line =
            1 + down +
            (to_column != 1 ? CsiLength(static_cast<unsigned>(origin.left + column)) : 0);
        // CR lands on the screen's first column, not the page's, hence origin.left in the count.
        if (line < way.length) way = {Way::kLineStart, line_feeds, Way::kNone, line};
    }
    if (row == from.row && from.column >= 0 && column > from.column && rewrite < way.length)
        way = {Way::kRewrite, false, Way::kNone, rewrite};
    return way;
}

void AppendWay(std::string& out, const Way& way, Cursor from, int column, int row,
               PageOrigin origin) {
    const auto to_row = static_cast<unsigned>(origin.top + row + 1);
    const auto to_column = static_cast<unsigned>(origin.left + column + 1);
    // Meaningless when the start is unknown, but WayTo then picks no way that uses them.
    const auto rows = static_cast<unsigned>(std::abs(row - from.row));
    const auto columns = static_cast<unsigned>(std::abs(column - from.column));
    switch (way.kind) {
        case Way::kThere:
        case Way::kRewrite:
            return;
        case Way::kAddress:
            out += "\x1b[";
            if (to_row != 1 || to_column != 1) AppendNumber(out, to_row);
            if (to_column != 1) {
                out += ';';
                AppendNumber(out, to_column);
            }
            out += 'H';
            return;
        case Way::kLineStart:
            out += '\r';
            break;
        case Way::kRelative:
            break;
    }
    if (way.line_feeds)
        out.append(rows, '\n');
    else if (row != from.row)
        AppendCsi(out, rows, row > from.row ? 'B' : 'A');
    if (way.kind == Way::kLineStart) {
        if (to_column != 1) AppendCsi(out, to_column - 1, 'C');
        return;
    }
    switch (way.across) {
        case Way::kNone:
            return;
        case Way::kAlong:
            AppendCsi(out, columns, column > from.column ? 'C' : 'D');
            return;
        case Way::kBackspaces:
            out.append(columns, '\b');
            return;
        case Way::kToColumn:
            AppendCsi(out, to_column, 'G');
            return;
    }
}

}  // namespace pc::line
