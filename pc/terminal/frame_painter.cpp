#include "pc/terminal/frame_painter.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "pc/cp437.h"
#include "pc/line/cursor_moves.h"
#include "pc/line/text_picture.h"

namespace pc::terminal {
namespace {

// The most unchanged cells between two changed ones that can be cheaper to write again than to
// move over: a move costs at most 8 bytes, a glyph at least 1.
constexpr int kMostRewritten = 8;

std::size_t Digits(unsigned n) {
    return n < 10 ? 1 : n < 100 ? 2 : 3;
}

std::size_t GlyphLength(std::uint8_t character) {
    return Utf8Length(Cp437ToUnicode(character));
}

using line::AppendCsi;
using line::CsiLength;

// Every way of moving the cursor: the terminal's raw mode leaves CR and LF alone.
constexpr line::CursorMoves kTerminalMoves{};

line::Way WayFrom(const TerminalState& state, int from_column, int column, int row,
                  std::size_t rewrite = line::kNoRewrite) {
    return line::WayTo({from_column, state.row}, column, row, {state.left, state.top},
                       kTerminalMoves, rewrite);
}

std::size_t MoveCost(const TerminalState& state, int column, int row) {
    return WayFrom(state, state.column, column, row).length;
}

// The pen that draws `cell` after `from`, keeping what the cell does not show as it was; a
// foreground that does not show becomes `next_fore` when the pen changes anyway.
Pen PenFor(const Pen& from, const Shown& cell, std::uint32_t next_fore) {
    if (!cell.blank()) return {cell.fore, cell.back, cell.blink};
    Pen pen = from.fore == kUnknownColour ? Pen{kDefaultColour, kDefaultColour, false} : from;
    pen.back = cell.back;
    if (!(pen == from) && next_fore != kAnyColour) pen.fore = next_fore;
    return pen;
}

// Whether the pen writes the cell as it is.
bool Draws(const Pen& pen, const Shown& cell) {
    return cell.blank() ? pen.back == cell.back
                        : pen.fore == cell.fore && pen.back == cell.back && pen.blink == cell.blink;
}

bool NamedByIndex(std::uint32_t code, ColourMode mode) {
    return mode == ColourMode::k256 || (code & kPaletteCode);
}

std::size_t ColourLength(std::uint32_t code, ColourMode mode) {
    if (NamedByIndex(code, mode)) return 5 + Digits(code & 0xFF);
    return 8 + Digits((code >> 16) & 0xFF) + Digits((code >> 8) & 0xFF) + Digits(code & 0xFF);
}

// What changes the pen, in order: `item` is called with a text ("0" a reset, "5" or "25"
// blinking on or off), or with none and a colour of base 38 or 48; and with whether the item
// opens a sequence of its own, so that none holds more than kMostSgrParameters parameters.
template <class Item>
void PenItems(const Pen& from, const Pen& to, ColourMode mode, Item&& item) {
    unsigned parameters = kMostSgrParameters;  // the first item opens a sequence
    auto add = [&](const char* text, unsigned base, std::uint32_t code) {
        const unsigned count = text ? 1 : NamedByIndex(code, mode) ? 3 : 5;
        const bool opens = parameters + count > kMostSgrParameters;
        parameters = opens ? count : parameters + count;
        item(text, base, code, opens);
    };
    Pen was = from;
    if (from.fore == kUnknownColour) {
        add("0", 0, 0);
        was = {kDefaultColour, kDefaultColour, false};
    }
    if (to.fore != was.fore) add(nullptr, 38, to.fore);
    if (to.back != was.back) add(nullptr, 48, to.back);
    if (to.blink != was.blink) add(to.blink ? "5" : "25", 0, 0);
}

std::size_t PenChangeLength(const Pen& from, const Pen& to, ColourMode mode) {
    if (from == to) return 0;
    std::size_t length = 0;
    PenItems(from, to, mode, [&](const char* text, unsigned, std::uint32_t code, bool opens) {
        // "ESC [" and "m" for a sequence, or a separator
        length += (opens ? 3 : 1) +
                  (text ? std::char_traits<char>::length(text) : ColourLength(code, mode));
    });
    return length;
}

void SetPen(TerminalState& state, const Pen& pen, const PaintStyle& style, std::string& out) {
    AppendPenChange(out, state.pen, pen, style.mode);
    state.pen = pen;
}

void Put(TerminalState& state, int column, int row, const Shown& cell, std::uint32_t next_fore,
         const PaintStyle& style, std::string& out) {
    MoveTo(state, column, row, out);
    SetPen(state, PenFor(state.pen, cell, next_fore), style, out);
    AppendUtf8(out, Cp437ToUnicode(cell.character));
    state.cells[row * kColumns + column] = cell;
    // Line wrap is off, so the cursor stays on its row after a glyph in the last column; its
    // column there is not to be relied on.
    if (++state.column >= kColumns) state.column = -1;
}

// After the glyph just written at (column, row): the cells after it that are to show the same,
// up to the last of them still to change, repeated (REP) where that is shorter than writing
// them. Returns the column of the last cell written.
int Repeated(TerminalState& state, int column, int row, const Page& want, const PaintStyle& style,
             std::string& out) {
    if (!style.repeats) return column;
    const int first = row * kColumns;
    const Shown& cell = want[first + column];
    int last = column;
    for (int c = column + 1; c < kColumns && want[first + c] == cell; ++c)
        if (!(state.cells[first + c] == cell)) last = c;
    const auto count = static_cast<unsigned>(last - column);
    if (count == 0 || CsiLength(count) >= count * GlyphLength(cell.character)) return column;
    AppendCsi(out, count, 'b');
    std::fill(&state.cells[first + column + 1], &state.cells[first + last + 1], cell);
    state.column = last + 1 < kColumns ? last + 1 : -1;
    return last;
}

// With the cursor and pen at the first of `count` blanks, erases them when that and the way on
// to the next cell to be written (next_column < 0: none) are shorter than writing them.
bool Erased(TerminalState& state, int count, int next_column, int next_row, const PaintStyle& style,
            std::string& out) {
    if (!style.erase_in_colour || count < 2) return false;
    std::string erase;
    AppendCsi(erase, static_cast<unsigned>(count), 'X');
    auto onward = [&](int from) {
        if (next_column < 0) return std::size_t{0};
        return WayFrom(state, from < kColumns ? from : -1, next_column, next_row).length;
    };
    if (erase.size() + onward(state.column) >= count + onward(state.column + count)) return false;
    out += erase;
    const int start = state.row * kColumns + state.column;
    std::fill(&state.cells[start], &state.cells[start + count],
              Shown{0x20, kAnyColour, state.pen.back, false});
    return true;
}

// Writes over the cells between the cursor and `column` on its row rather than moving over
// them, when that is shorter: the pen draws each as it is, or it is still to be painted (a
// space holds its place).
void WriteAcross(TerminalState& state, int column, int row, const Page& want,
                 const PaintStyle& style, std::string& out) {
    if (state.row != row || state.column < 0 || column <= state.column ||
        column - state.column > kMostRewritten)
        return;
    std::size_t bytes = 0;
    for (int c = state.column; c < column; ++c) {
        const int i = row * kColumns + c;
        if (Draws(state.pen, state.cells[i]))
            bytes += GlyphLength(state.cells[i].character);
        else if (!(state.cells[i] == want[i]))
            ++bytes;
        else
            return;
    }
    if (WayFrom(state, state.column, column, row, bytes).kind != line::Way::kRewrite) return;
    const Shown placeholder{0x20, kAnyColour, state.pen.back, false};
    for (int c = state.column; c < column; ++c) {
        const Shown cell = state.cells[row * kColumns + c];
        Put(state, c, row, Draws(state.pen, cell) ? cell : placeholder, kAnyColour, style, out);
    }
}

// The changed cells, in order, and the pens of their glyphs with how many cells each.
struct Changes {
    std::vector<int> cells;
    std::vector<std::pair<Pen, int>> pens;
};

Changes FindChanges(const TerminalState& state, const Page& want) {
    Changes changes;
    for (int i = 0; i < kCells; ++i) {
        if (state.cells[i] == want[i]) continue;
        changes.cells.push_back(i);
        if (want[i].blank()) continue;
        const Pen pen{want[i].fore, want[i].back, want[i].blink};
        auto found = std::find_if(changes.pens.begin(), changes.pens.end(),
                                  [&](const auto& p) { return p.first == pen; });
        if (found == changes.pens.end())
            changes.pens.push_back({pen, 1});
        else
            ++found->second;
    }
    return changes;
}

// The pen each changed cell is written with. Blanks between glyphs join the glyphs next to them
// on their row (the nearer on the left), so their run is not broken; others join the most
// common glyphs on their background. A pen is carried along the row through changed cells of
// one background, each way.
std::vector<Pen> ChoosePens(const TerminalState& state, const Page& want, const Changes& changes) {
    std::vector<Pen> pen(kCells);
    std::vector<bool> placed(kCells);
    for (int row = 0; row < kRows; ++row) {
        for (int step : {1, -1}) {
            std::optional<Pen> carried;
            for (int c = step > 0 ? 0 : kColumns - 1; c >= 0 && c < kColumns; c += step) {
                const int i = row * kColumns + c;
                const Shown& w = want[i];
                if (state.cells[i] == w) {
                    carried.reset();
                } else if (!w.blank()) {
                    pen[i] = carried.emplace(Pen{w.fore, w.back, w.blink});
                    placed[i] = true;
                } else if (carried && carried->back == w.back) {
                    if (!placed[i]) pen[i] = *carried;
                    placed[i] = true;
                } else {
                    carried.reset();
                }
            }
        }
    }
    for (int i : changes.cells) {
        if (placed[i]) continue;
        pen[i] = {kAnyColour, want[i].back, false};
        int most = 0;
        for (const auto& [p, cells] : changes.pens)
            if (p.back == want[i].back && cells > most) pen[i] = p, most = cells;
    }
    return pen;
}

// A run of `dirty` (from begin to end) written with one pen.
struct PenGroup {
    std::size_t begin, end;
    Pen pen;
};

// Sorts `dirty` by pen, each pen's cells in their order on the page, and cuts it into groups.
std::vector<PenGroup> GroupByPen(std::vector<int>& dirty, const std::vector<Pen>& pen) {
    std::stable_sort(dirty.begin(), dirty.end(), [&](int a, int b) {
        const Pen &x = pen[a], &y = pen[b];
        if (x.back != y.back) return x.back < y.back;
        if (x.fore != y.fore) return x.fore < y.fore;
        return x.blink < y.blink;
    });
    std::vector<PenGroup> groups;
    for (std::size_t k = 0; k < dirty.size(); k = groups.back().end) {
        std::size_t end = k;
        while (end < dirty.size() && pen[dirty[end]] == pen[dirty[k]]) ++end;
        groups.push_back({k, end, pen[dirty[k]]});
    }
    return groups;
}

// Writes the cells of one group, a run of blanks as one erase where that is shorter.
void PaintGroup(TerminalState& state, const Page& want, const std::vector<int>& dirty,
                const PenGroup& group, const PaintStyle& style, std::string& out) {
    for (std::size_t k = group.begin; k < group.end;) {
        const int i = dirty[k];
        const int column = i % kColumns, row = i / kColumns;
        if (state.cells[i] == want[i]) {  // a placeholder that happened to be right
            ++k;
            continue;
        }
        WriteAcross(state, column, row, want, style, out);
        if (want[i].blank()) {
            std::size_t run = k + 1;
            while (run < group.end && dirty[run] == dirty[run - 1] + 1 &&
                   dirty[run] / kColumns == row && want[dirty[run]].blank())
                ++run;
            MoveTo(state, column, row, out);
            SetPen(state, PenFor(state.pen, want[i], group.pen.fore), style, out);
            const int after = run < group.end ? dirty[run] : -1;
            if (Erased(state, static_cast<int>(run - k), after < 0 ? -1 : after % kColumns,
                       after / kColumns, style, out)) {
                k = run;
                continue;
            }
        }
        Put(state, column, row, want[i], group.pen.fore, style, out);
        if (!want[i].blank()) Repeated(state, column, row, want, style, out);
        ++k;
    }
}

}  // namespace

void AppendColour(std::string& out, unsigned base, std::uint32_t code, ColourMode mode) {
    line::AppendNumber(out, base);
    if (mode == ColourMode::kTrueColour && !(code & kPaletteCode)) {
        out += ";2;";
        line::AppendNumber(out, (code >> 16) & 0xFF);
        out += ';';
        line::AppendNumber(out, (code >> 8) & 0xFF);
        out += ';';
        line::AppendNumber(out, code & 0xFF);
    } else {
        out += ";5;";
        line::AppendNumber(out, code & 0xFF);
    }
}

void AppendPenChange(std::string& out, const Pen& from, const Pen& to, ColourMode mode) {
    bool open = false;
    PenItems(from, to, mode, [&](const char* text, unsigned base, std::uint32_t code, bool opens) {
        if (opens) {
            if (open) out += 'm';
            out += "\x1b[";
        } else {
            out += ';';
        }
        open = true;
        if (text)
            out += text;
        else
            AppendColour(out, base, code, mode);
    });
    if (open) out += 'm';
}

void MoveTo(TerminalState& state, int column, int row, std::string& out) {
    line::AppendWay(out, WayFrom(state, state.column, column, row), {state.column, state.row},
                    column, row, {state.left, state.top});
    state.column = column;
    state.row = row;
}

// Along each row, the cells that differ in order. Between two of them the cursor is moved or the
// cells in between are written again, whichever is shorter (with the pen changes that takes); a
// run of blanks of one background is erased when that is shorter than writing it.
void PaintByRows(TerminalState& state, const Page& want, const PaintStyle& style,
                 std::string& out) {
    for (int row = 0; row < kRows; ++row) {
        const Shown* shown = &state.cells[row * kColumns];
        const Shown* wanted = &want[row * kColumns];
        auto next_dirty = [&](int from) {
            while (from < kColumns && shown[from] == wanted[from]) ++from;
            return from;
        };
        // The foreground of the next glyph to be written from `from` on.
        auto next_fore = [&](int from) {
            for (int c = next_dirty(from); c < kColumns; c = next_dirty(c + 1))
                if (!wanted[c].blank()) return wanted[c].fore;
            return kAnyColour;
        };
        int column = next_dirty(0);
        while (column < kColumns) {
            if (wanted[column].blank()) {
                int end = column, last = column;
                for (; end < kColumns && wanted[end] == wanted[column]; ++end)
                    if (!(shown[end] == wanted[end])) last = end;
                end = last + 1;
                const int next = next_dirty(end);
                MoveTo(state, column, row, out);
                SetPen(state, PenFor(state.pen, wanted[column], next_fore(end)), style, out);
                if (Erased(state, end - column, next < kColumns ? next : -1, row, style, out)) {
                    column = next;
                    continue;
                }
            }
            Put(state, column, row, wanted[column], next_fore(column + 1), style, out);
            if (!wanted[column].blank()) column = Repeated(state, column, row, want, style, out);
            const int next = next_dirty(column + 1);
            if (next >= kColumns) break;
            if (next - column - 1 <= kMostRewritten && state.column == column + 1) {
                // Written again, the cells in between cost their glyphs and any change of pen.
                Pen pen = state.pen;
                std::size_t rewrite = 0;
                for (int c = column + 1; c < next; ++c) {
                    const Pen to = PenFor(pen, shown[c], kAnyColour);
                    rewrite +=
                        PenChangeLength(pen, to, style.mode) + GlyphLength(shown[c].character);
                    pen = to;
                }
                const std::uint32_t fore = next_fore(next);
                rewrite += PenChangeLength(pen, PenFor(pen, wanted[next], fore), style.mode);
                // Beyond the change of pen that a move would be followed by.
                const std::size_t after_move =
                    PenChangeLength(state.pen, PenFor(state.pen, wanted[next], fore), style.mode);
                const line::Way way = WayFrom(state, state.column, next, row,
                                              rewrite > after_move ? rewrite - after_move : 0);
                if (way.kind == line::Way::kRewrite)
                    for (int c = column + 1; c < next; ++c)
                        Put(state, c, row, shown[c], kAnyColour, style, out);
            }
            column = next;
        }
    }
}

// The cells that differ, grouped by the pen that draws them, so each colour is named about once
// a frame and the cursor moves instead. Blanks need only their background: any pen on it draws
// them.
void PaintByPens(TerminalState& state, const Page& want, const PaintStyle& style,
                 std::string& out) {
    const Changes changes = FindChanges(state, want);
    std::vector<int> dirty = changes.cells;
    const std::vector<Pen> pen = ChoosePens(state, want, changes);
    const std::vector<PenGroup> groups = GroupByPen(dirty, pen);
    // Each group in turn, the one that is cheapest to start next first.
    std::vector<bool> painted(groups.size());
    for (std::size_t n = 0; n < groups.size(); ++n) {
        std::size_t next = 0, cheapest = SIZE_MAX;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            if (painted[g]) continue;
            const int i = dirty[groups[g].begin];
            const std::size_t cost =
                MoveCost(state, i % kColumns, i / kColumns) +
                PenChangeLength(state.pen, PenFor(state.pen, want[i], groups[g].pen.fore),
                                style.mode);
            if (cost < cheapest) next = g, cheapest = cost;
        }
        painted[next] = true;
        PaintGroup(state, want, dirty, groups[next], style, out);
    }
}

}  // namespace pc::terminal
