"""The screen of a terminal of 80 x 25 as the program's terminal host draws on it, fed the bytes
the host writes: only the sequences that host sends are understood, and whatever else comes
(another sequence, a control byte, a C1 character, broken UTF-8) is noted in `foreign`.

Each cell is (character, pen), a pen (foreground, background, blinking) with its colours as
(r, g, b), None for the terminal's own. Line wrap is off; erases and the rows a line feed brings
in are in the pen's background; the rows scrolled off the top go to `history`. Subclasses learn
of each synchronized update (frame) through `frame_begun` and `frame_ended`.
"""
import re

ROWS, COLUMNS = 25, 80
BLANK_PEN = (None, None, False)

# The host's own sequences: modes it sets and resets, SGR, cursor moves, erases, repeats of the
# last glyph, clears, the request for a larger window, the window title set and given back, the
# request for the cursor's position.
OWN = re.compile(rb"\x1b(?:\[(\?(?:1049|7|25|2004|2026)[hl]|[0-9;]*m|[0-9]*(?:;[0-9]+)?H"
                 rb"|[0-9]*[ABCDGXb]|2J|6n|8;[0-9]+;[0-9]+t|2[23];0t)|\]0;RAVIVOZU\x1b\\)")
# The start of a sequence whose end has not come yet.
CUT = re.compile(rb"\x1b(\[[?0-9;]*|\][0-9;A-Z]*\x1b?)?")


def palette(index):
    """The colour of a 256-colour index of the cube or the grey ramp, as xterm has it."""
    if index >= 232:
        return (8 + 10 * (index - 232),) * 3
    level = lambda i: 0 if i == 0 else 55 + 40 * i
    cube = index - 16
    return (level(cube // 36), level(cube // 6 % 6), level(cube % 6))


def utf8_length(lead):
    """The length of the UTF-8 sequence a byte starts, 0 for a byte that starts none."""
    return 1 if lead < 0x80 else 2 if 0xC2 <= lead <= 0xDF else 3 if 0xE0 <= lead <= 0xEF \
        else 4 if 0xF0 <= lead <= 0xF4 else 0


class Screen:
    # What the terminal answers a request with (the cursor's position) goes to `answer`, where
    # it is set; a terminal that answers nothing leaves it None.
    answer = None

    def __init__(self):
        self.cells = [self.blank_row(BLANK_PEN) for _ in range(ROWS)]
        self.rows, self.columns = ROWS, COLUMNS  # the terminal's size; the cells stay 80 x 25
        self.row = self.column = 0
        self.pen = BLANK_PEN
        self.main = None  # the shell's screen and cursor while the run has the alternate one
        self.history = []
        self.foreign = []
        self.pending = b""  # a sequence or character cut between two reads
        self.total_bytes = 0  # taken so far, without the pending ones
        self.last_drawn = None  # the glyph a repeat draws again

    @staticmethod
    def blank_row(pen):
        return [(" ", (None, pen[1], False))] * COLUMNS

    def text(self):
        return "\n".join(self.row_text(n) for n in range(1, ROWS + 1))

    def row_text(self, n):
        """Row n (from 1) without its trailing blanks."""
        return "".join(c for c, _ in self.cells[n - 1]).rstrip()

    def shows(self, text, row=None):
        """The screen (or row n, from 1) shows the text, its letters in either case: the page is
        lettered as its font draws it, in capitals while the program's own font is loaded."""
        where = self.text() if row is None else self.row_text(row)
        return text.lower() in where.lower()

    def back(self, row, column):
        """The background a cell (from 0) was drawn or erased in."""
        return self.cells[row][column][1][1]

    def resize(self, rows, columns):
        self.rows, self.columns = rows, columns

    def frame_begun(self, offset):
        """At a frame's first byte, `offset` bytes into the output."""

    def frame_ended(self, offset):
        """Just after a frame's last byte."""

    def feed(self, data):
        data = self.pending + data
        i, n = 0, len(data)
        while i < n:
            b = data[i]
            if b == 0x1B:
                m = OWN.match(data, i)
                if m is None:
                    if n - i < 64 and CUT.fullmatch(data, i):
                        break
                    self.foreign.append("ESC %r" % bytes(data[i : i + 12]))
                    i += 1
                    continue
                self._sequence(m.group(1) or b"", self.total_bytes + i, self.total_bytes + m.end())
                i = m.end()
            elif b == 0x0D:
                self.column = 0
                i += 1
            elif b == 0x0A:
                self._line_feed()
                i += 1
            elif b == 0x07:
                i += 1
            elif b == 0x08:
                self.column = max(self.column - 1, 0)
                i += 1
            elif b < 0x20 or b == 0x7F:
                self.foreign.append("control %02X" % b)
                i += 1
            else:
                length = utf8_length(b)
                if length == 0:
                    self.foreign.append("byte %02X" % b)
                    i += 1
                    continue
                if n - i < length:
                    break
                try:
                    self._draw(data[i : i + length].decode("utf-8"))
                except UnicodeDecodeError:
                    self.foreign.append("bad UTF-8 %r" % bytes(data[i : i + length]))
                i += length
        self.total_bytes += i
        self.pending = data[i:]

    def _draw(self, ch):
        if 0x80 <= ord(ch) <= 0x9F:
            self.foreign.append("C1 U+%04X" % ord(ch))
            return
        self.last_drawn = ch
        if self.row < min(self.rows, ROWS) and self.column < min(self.columns, COLUMNS):
            self.cells[self.row][self.column] = (ch, self.pen)
        self.column = min(self.column + 1, self.columns - 1)

    def _line_feed(self):
        self.row += 1
        if self.row >= self.rows:
            self.history.append(self.row_text(1))
            self.cells.pop(0)
            self.cells.append(self.blank_row(self.pen))
            self.row = self.rows - 1

    def _sequence(self, body, offset, end):
        final = body[-1:]
        if body == b"?2026h":
            self.frame_begun(offset)
        elif body == b"?2026l":
            self.frame_ended(end)
        elif body in (b"?1049h", b"?1049l"):
            self._alternate(body == b"?1049h")
        elif body == b"6n":
            if self.answer:
                self.answer(b"\x1b[%d;%dR" % (self.row + 1, self.column + 1))
        elif body == b"2J":
            self.cells = [self.blank_row(self.pen) for _ in range(ROWS)]
        elif final == b"m":
            self.pen = self._sgr(body[:-1].split(b";") if len(body) > 1 else [b"0"])
        elif final == b"H":
            parts = (body[:-1].split(b";") + [b"", b""])[:2]
            self.row = min(max(int(parts[0] or 1), 1), self.rows) - 1
            self.column = min(max(int(parts[1] or 1), 1), self.columns) - 1
        elif final in (b"A", b"B", b"C", b"D", b"G", b"X", b"b"):
            count = int(body[:-1] or 1)
            if final == b"b":
                # The glyph just drawn, again (the model takes it after anything; the writer
                # sends it only right after the glyph).
                if self.last_drawn is None:
                    self.foreign.append("repeat with nothing drawn")
                for _ in range(count if self.last_drawn else 0):
                    self._draw(self.last_drawn)
            elif final == b"A":
                self.row = max(self.row - count, 0)
            elif final == b"B":
                self.row = min(self.row + count, self.rows - 1)
            elif final == b"C":
                self.column = min(self.column + count, self.columns - 1)
            elif final == b"D":
                self.column = max(self.column - count, 0)
            elif final == b"G":
                self.column = min(count, self.columns) - 1
            elif self.row < ROWS:
                erased = (" ", (None, self.pen[1], False))
                for c in range(self.column, min(self.column + count, COLUMNS)):
                    self.cells[self.row][c] = erased

    def _alternate(self, enter):
        """The run's own screen, cleared as it comes; the shell's back as it was after it."""
        if enter and self.main is None:
            self.main = [row[:] for row in self.cells], (self.row, self.column)
            self.cells = [self.blank_row(BLANK_PEN) for _ in range(ROWS)]
        elif not enter and self.main is not None:
            self.cells, (self.row, self.column) = self.main
            self.main = None

    def _sgr(self, params):
        fore, back, blink = self.pen
        i = 0
        while i < len(params):
            p = params[i]
            if p in (b"38", b"48"):
                if params[i + 1 : i + 2] == [b"2"]:
                    rgb, width = tuple(int(v) for v in params[i + 2 : i + 5]), 5
                else:
                    rgb, width = palette(int(params[i + 2])), 3
                fore, back = (rgb, back) if p == b"38" else (fore, rgb)
                i += width
                continue
            if p in (b"", b"0"):
                fore, back, blink = BLANK_PEN
            elif p == b"39":
                fore = None
            elif p == b"49":
                back = None
            elif p == b"5":
                blink = True
            elif p == b"25":
                blink = False
            i += 1
        return (fore, back, blink)
