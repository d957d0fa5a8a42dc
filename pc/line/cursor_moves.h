#pragma once
// How a writer on a byte line takes the cursor to the next cell it writes in the fewest bytes:
// to an address (CUP); up or down (CUU, CUD, or LF line by line) and then along (CUF; CUB, or BS
// column by column) or to a column (CHA); to the start of the line (CR), down and along; or not
// moving at all but writing again the cells in between, where the writer says what that costs.
// The terminal's writer and the door's both plan their moves here, each with what its line
// takes.
#include <cstddef>
#include <limits>
#include <string>

namespace pc::line {

// The ways of moving the cursor a line takes besides the address and the relative moves, which
// every terminal and ANSI-BBS client takes.
struct CursorMoves {
    bool column_address = true;  // CHA
    // CR and BS as moves.
    bool control_moves = true;
    // LF as a move down (only ever within the page: it never scrolls). Boards that pass a door's
    // output on turn its LF into CR LF, so a door's line takes none.
    bool line_feeds = true;
};

// Where the cursor is: a row < 0 when that is not known; a column < 0 when only its row is (after
// a glyph in the last column, where the terminal keeps the cursor in its own way).
struct Cursor {
    int column = -1, row = -1;
};

// The page's first cell is at (left, top) of the screen; places are on the page.
struct PageOrigin {
    int left = 0, top = 0;
};

// A writer that cannot write the cells in between again says so with this cost.
constexpr std::size_t kNoRewrite = std::numeric_limits<std::size_t>::max();

struct Way {
    enum Kind { kThere, kAddress, kRelative, kLineStart, kRewrite } kind = kThere;
    bool line_feeds = false;  // down by LF rather than CUD
    enum Across { kNone, kAlong, kBackspaces, kToColumn } across = kNone;
    std::size_t length = 0;  // bytes, `rewrite` for kRewrite
};

// The shortest way from `from` to (column, row). `rewrite`: the bytes that writing again the
// cells from the cursor up to `column` on its row costs beyond what reaching the cell by a move
// costs on top of the move itself (a change of pen, say); chosen only where shorter than any move.
Way WayTo(Cursor from, int column, int row, PageOrigin origin, const CursorMoves& moves,
          std::size_t rewrite = kNoRewrite);

// Appends the way's bytes; none for kThere and kRewrite, where the writer writes the cells.
void AppendWay(std::string& out, const Way& way, Cursor from, int column, int row,
               PageOrigin origin);

// "ESC [ n F", the count left out when it is 1, and its length.
void AppendCsi(std::string& out, unsigned n, char final);
std::size_t CsiLength(unsigned n);

}  // namespace pc::line
