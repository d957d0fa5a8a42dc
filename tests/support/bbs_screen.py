"""The screen of a board's caller, 80 x 25, as the door draws on it, fed the bytes the door sends:
ANSI-BBS in code page 437 (UTF-8 for a caller whose client asked for it), with CTerm's extensions
for a client that is CTerm. The cursor moves by address, CUU, CUD, CUF, CUB, CR, LF and BS, and
to a column (CHA) on CTerm. Whatever else comes (another sequence, another control byte, broken
UTF-8) is noted in `foreign`.

`cells` holds each cell's character, `backs` its background as SGR 40-47 set it: -1 for the
client's own (SGR 0, the erase after it), which on a terminal with a light theme is white. What
the client answers to the door's requests goes to `answer`; position requests are counted in
`questions` and answered while `answering()` is true. `given_back()` is told when the door gives
the screen back (line wrap on again), and `at_leave` is the screen then.
"""
import base64
import re

ROWS, COLUMNS = 25, 80
ALLOWED = re.compile(rb"\x1b\[(\?(?:7|25|33)[hl]|[0-9;]*m|[0-9]*(?:;[0-9]+)?H|[0-9]*[ABCDG]|2J|c|=1n|5n|6n)")
# The glyphs of code page 437's control range, which Python's codec leaves as controls.
LOW_GLYPHS = (" \u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640\u266a\u266b\u263c"
              "\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192\u2190\u221f\u2194\u25b2\u25bc")
# CTerm's extensions, as its manual gives them: a font into a slot above the 43 built-in ones,
# its selection, palette entries, and their reset.
CTERM = re.compile(rb"\x1bPCTerm:Font:(4[3-9]|[5-9][0-9]|1[0-9][0-9]|2[0-4][0-9]|25[0-5]):"
                   rb"([A-Za-z0-9+/]*={0,2})\x1b\\|\x1b\[0;([0-9]+) D|"
                   rb"\x1b\]4((?:;[0-9]+;rgb:[0-9a-f]{2}/[0-9a-f]{2}/[0-9a-f]{2})+)\x1b\\|"
                   rb"\x1b\]104\x1b\\")


def glyph(b):
    return LOW_GLYPHS[b] if b < 0x20 else "\u2302" if b == 0x7F else bytes([b]).decode("cp437")


class BbsScreen:
    def __init__(self, answer, cterm=False, cterm_old=False, utf8=False,
                 answering=lambda: True, given_back=lambda: None):
        self.answer, self.answering, self.on_given_back = answer, answering, given_back
        self.cterm_client, self.cterm_old, self.utf8 = cterm or cterm_old, cterm_old, utf8
        # The first slot free for a font: SyncTERM's font-state report names 46; 43 without it.
        self.first_free_font = 43 if cterm_old else 46
        self.cterm = {"fonts": 0, "slot": 0, "palette": 0, "changed": set(), "uploaded": set(),
                      "selected": set()}
        self.cells = [[" "] * COLUMNS for _ in range(ROWS)]
        self.backs = [[-1] * COLUMNS for _ in range(ROWS)]
        self.back = -1
        self.cursor = [0, 0]
        self.wrap = True
        self.foreign = []
        self.scrolled = False
        self.pending = b""
        self.given_back = False
        self.at_leave = None
        self.questions = 0

    def shown(self):
        return "\n".join("".join(r).rstrip() for r in self.cells)

    def row(self, n):
        """Row n, counted from 1."""
        return "".join(self.cells[n - 1])

    def feed(self, data):
        data = self.pending + data
        i, n = 0, len(data)
        while i < n:
            b = data[i]
            if b == 0x1B and self.cterm_client and CTERM.match(data, i):
                m = CTERM.match(data, i)
                if m.group(1):
                    if len(base64.b64decode(m.group(2))) != 4096:
                        self.foreign.append("a font not of 4096 bytes")
                    if int(m.group(1)) < self.first_free_font:
                        self.foreign.append("a font into the built-in slot %s" % m.group(1).decode())
                    self.cterm["fonts"] += 1
                    self.cterm["uploaded"].add(int(m.group(1)))
                elif m.group(3) is not None:
                    slot = int(m.group(3))
                    if slot != 0 and slot < self.first_free_font:
                        self.foreign.append("font slot %d" % slot)
                    self.cterm["slot"] = slot
                    if slot:
                        self.cterm["selected"].add(slot)
                elif m.group(4):
                    self.cterm["palette"] += 1
                    for index in re.findall(rb";([0-9]+);rgb:", m.group(4)):
                        if int(index) > 15:
                            self.foreign.append("palette entry %s" % index)
                        self.cterm["changed"].add(int(index))
                else:
                    self.cterm["changed"].clear()
                i = m.end()
            elif b == 0x1B:
                m = ALLOWED.match(data, i)
                if m is None:
                    if n - i < 8000 and re.fullmatch(rb"\x1b(\[[?=0-9;]* ?|P[^\x1b]*\x1b?|\][^\x1b]*\x1b?)?",
                                                     data[i:]):
                        break
                    self.foreign.append("ESC %r" % bytes(data[i:i + 12]))
                    i += 1
                    continue
                body = m.group(1)
                if body.endswith(b"H"):
                    parts = body[:-1].split(b";")
                    self.cursor[0] = int(parts[0] or 1) - 1
                    self.cursor[1] = int(parts[1]) - 1 if len(parts) > 1 else 0
                elif body[-1:] in (b"A", b"B", b"C", b"D"):
                    step = int(body[:-1] or 1) * (-1 if body[-1:] in (b"A", b"D") else 1)
                    axis = 0 if body[-1:] in (b"A", b"B") else 1
                    self.cursor[axis] = max(0, min((ROWS, COLUMNS)[axis] - 1,
                                                   self.cursor[axis] + step))
                elif body.endswith(b"G"):
                    # To a column: CTerm's, not every client's.
                    if not self.cterm_client:
                        self.foreign.append("ESC [%s" % body.decode())
                    self.cursor[1] = max(0, min(COLUMNS - 1, int(body[:-1] or 1) - 1))
                elif body.endswith(b"m"):
                    for p in body[:-1].split(b";"):
                        p = int(p or 0)
                        if p == 0:
                            self.back = -1
                        elif 40 <= p <= 47:
                            self.back = p - 40
                elif body == b"2J":
                    for row in self.cells:
                        row[:] = [" "] * 80
                    for row in self.backs:
                        row[:] = [self.back] * 80
                    self.cursor[:] = [0, 0]
                elif body in (b"?7h", b"?7l"):
                    self.wrap = body == b"?7h"
                    self.given_back = self.wrap
                    if self.given_back:
                        self.at_leave = self.shown()
                        self.on_given_back()
                elif body == b"c" and self.cterm_client:
                    self.answer(b"\x1b[=67;84;101;114;109;1;316c")
                elif body == b"=1n" and self.cterm_client and not self.cterm_old:
                    self.answer(b"\x1b[=1;46;99;0;0;0;0n")
                elif body == b"5n":
                    self.answer(b"\x1b[0n")
                elif body == b"6n":
                    self.questions += 1
                    if self.answering():
                        self.answer(b"\x1b[%d;%dR" % (self.cursor[0] + 1, self.cursor[1] + 1))
                i = m.end()
            elif b == 0x07:
                i += 1
            elif b in (0x08, 0x0A, 0x0D):
                # The cursor moved: a column left, a row down (the screen scrolled below the
                # last, which the door's page never does; what is printed after it may), to the
                # start of the row.
                if b == 0x08:
                    self.cursor[1] = max(0, self.cursor[1] - 1)
                elif b == 0x0D:
                    self.cursor[1] = 0
                elif self.cursor[0] < ROWS - 1:
                    self.cursor[0] += 1
                else:
                    self.scrolled = self.scrolled or not self.given_back
                    self._new_line()
                i += 1
            elif b in (0x00, 0x09, 0x0C):
                self.foreign.append("control %02X" % b)
                i += 1
            elif self.utf8 and b >= 0x80:
                length = 4 if b >= 0xF0 else 3 if b >= 0xE0 else 2 if b >= 0xC0 else 1
                if i + length > n:
                    break
                try:
                    self._put(data[i:i + length].decode("utf-8"))
                except UnicodeDecodeError:
                    self.foreign.append("not UTF-8: %r" % bytes(data[i:i + length]))
                    length = 1
                i += length
            elif self.utf8 and (b < 0x20 or b == 0x7F):
                self.foreign.append("control %02X" % b)
                i += 1
            else:
                self._put(glyph(b))
                i += 1
        self.pending = data[i:]

    def _new_line(self):
        self.cells.pop(0)
        self.cells.append([" "] * COLUMNS)
        self.backs.pop(0)
        self.backs.append([self.back] * COLUMNS)

    def _put(self, ch):
        r, c = self.cursor
        self.cells[r][c] = ch
        self.backs[r][c] = self.back
        if c < COLUMNS - 1:
            self.cursor[1] += 1
        elif self.wrap:
            self.cursor[1] = 0
            if r == ROWS - 1:
                self.scrolled = True
                self._new_line()
            else:
                self.cursor[0] += 1
