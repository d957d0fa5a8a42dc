"""A text-mode drawing surface: cells of (character, foreground, background).

Colours are either fixed PC colours (0-15) or the names of roles ("face", "rim", ...) that a
colour scheme turns into PC colours, so one drawing can be shown in several schemes. A second
layer of half-block pixels (80 wide, two to a cell) is folded into the cells by `fold_pixels`,
which picks the half-block character that shows each pair of pixels.
"""

SHADE_LIGHT, SHADE_MEDIUM, SHADE_DARK = 0xB0, 0xB1, 0xB2
FULL, LOWER, LEFT, RIGHT, UPPER = 0xDB, 0xDC, 0xDD, 0xDE, 0xDF
BLANK = 0x20

# A half block shows the same picture when swapped for its opposite half together with its
# colours; that is how a bright colour is kept out of the background.
OPPOSITE_HALF = {LOWER: UPPER, UPPER: LOWER, LEFT: RIGHT, RIGHT: LEFT}

COLUMNS = 80


# The picture characters below 20h that the drawings use, by their usual glyphs.
LOW_GLYPHS = {"\u2666": 0x04, "\u25ba": 0x10, "\u25c4": 0x11, "\u2192": 0x1A, "\u2190": 0x1B}


class ArtError(Exception):
    pass


def encode(s):
    """Code-page-437 bytes of a text written with the characters' usual glyphs."""
    return bytes(LOW_GLYPHS[c] if c in LOW_GLYPHS else c.encode("cp437")[0] for c in s)


class Canvas:
    def __init__(self, rows):
        self.rows = rows
        self.cells = [[(BLANK, 7, 0) for _ in range(COLUMNS)] for _ in range(rows)]
        self.pixels = [[None] * COLUMNS for _ in range(rows * 2)]

    # Positions count from 1, column then row, as everywhere in the program.
    def put(self, x, y, ch, fg, bg=0):
        if 1 <= x <= COLUMNS and 1 <= y <= self.rows:
            self.cells[y - 1][x - 1] = (ch, fg, bg)

    def get(self, x, y):
        return self.cells[y - 1][x - 1]

    def text(self, x, y, s, fg, bg=0):
        for i, c in enumerate(encode(s) if isinstance(s, str) else s):
            self.put(x + i, y, c, fg, bg)

    def centre(self, y, s, fg, bg=0):
        self.text(1 + (COLUMNS - len(s)) // 2, y, s, fg, bg)

    def fill(self, x0, y0, x1, y1, ch, fg, bg=0):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, ch, fg, bg)

    # Pixels: px from 1 like columns, py from 1 counting two to a row.
    def plot(self, px, py, colour):
        if 1 <= px <= COLUMNS and 1 <= py <= self.rows * 2:
            self.pixels[py - 1][px - 1] = colour

    def pixel(self, px, py):
        if 1 <= px <= COLUMNS and 1 <= py <= self.rows * 2:
            return self.pixels[py - 1][px - 1]
        return None

    def fold_pixels(self):
        """Turns every cell with a pixel set into the half block that shows its two pixels;
        an unset pixel shows the cell's background."""
        for y in range(1, self.rows + 1):
            for x in range(1, COLUMNS + 1):
                top, bottom = self.pixel(x, 2 * y - 1), self.pixel(x, 2 * y)
                if top is None and bottom is None:
                    continue
                under = self.get(x, y)[2]
                top = under if top is None else top
                bottom = under if bottom is None else bottom
                if top == bottom:
                    self.put(x, y, FULL, top, 0)
                else:
                    self.put(x, y, UPPER, top, bottom)
        self.pixels = [[None] * COLUMNS for _ in range(self.rows * 2)]

    def render(self, scheme=None):
        """The raw screen bytes in the given scheme (a dict from role to PC colour)."""
        out = bytearray()
        for y, row in enumerate(self.cells, 1):
            for x, (ch, fg, bg) in enumerate(row, 1):
                ch, attr = resolve(ch, colour(fg, scheme), colour(bg, scheme), x, y)
                out += bytes((ch, attr))
        return bytes(out)


def colour(c, scheme):
    if isinstance(c, int):
        return c
    if scheme is None or c not in scheme:
        raise ArtError("colour role %r has no colour in this scheme" % (c,))
    return scheme[c]


def resolve(ch, fg, bg, x, y):
    """One cell's character and attribute, with the background kept to colours 0-7."""
    if ch == FULL:
        bg = 0  # hidden under the block: leave it black so flashes reach the cell's edges
    if bg >= 8:
        if ch not in OPPOSITE_HALF:
            raise ArtError("bright background %d under %02Xh at %d,%d" % (bg, ch, x, y))
        ch, fg, bg = OPPOSITE_HALF[ch], bg, fg
        if bg >= 8:
            raise ArtError("two bright colours share the half block at %d,%d" % (x, y))
    return ch, fg | (bg << 4)
