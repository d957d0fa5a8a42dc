"""The pictures, composed from lettering, shading and text. Each function returns a Canvas."""

from canvas import (BLANK, FULL, LOWER, SHADE_DARK, SHADE_LIGHT, SHADE_MEDIUM, UPPER, Canvas,
                    COLUMNS)
from lettering import word_mask

# The logo's stretch of the face's 7 columns and 10 rows: strokes three columns wide, bars
# three pixel rows high, 9 columns by 16 pixel rows (8 text rows) to a capital.
LOGO_WIDTHS = (2, 1, 1, 1, 1, 1, 2)
LOGO_HEIGHTS = (2, 1, 2, 2, 1, 2, 2, 1, 1, 2)

# One drawing, four colour schemes. Roles: "hi" the highlight; "face"/"deep" the bright and
# dark colour the letters are shaded between; "glow" the second colour, lighting the letters
# from below; "rim" the plates under the lettering; "dim" the shadows. The roles that are
# ever a background ("deep", "rim", and "dim" under a half block) hold colours 0-7 in every
# scheme but where "dim" is dark grey; its half blocks are turned round instead. "ink" is the
# lettering on the plates. The schemes: grey and green, blue and cyan, green and magenta,
# brown and red.
INTRO_SCHEMES = (
    {"hi": 15, "face": 10, "deep": 2, "rim": 7, "glow": 8, "dim": 8, "ink": 0},
    {"hi": 15, "face": 11, "deep": 3, "rim": 1, "glow": 9, "dim": 1, "ink": 15},
    {"hi": 15, "face": 13, "deep": 5, "rim": 2, "glow": 10, "dim": 8, "ink": 15},
    {"hi": 15, "face": 12, "deep": 4, "rim": 6, "glow": 14, "dim": 6, "ink": 15},
)

# Chrome lettering, lit from the top left: white at the top, the bright colour shading into
# the dark one and the second colour glowing up from the bottom. For each of a capital's eight text rows: how a cell wholly inside the letter is
# filled at the left edge of a stroke, inside it and at its right edge, and the solid colour
# of a half cell on the letter's edge.
CHROME = (
    (((FULL, "hi", 0), (FULL, "hi", 0), (FULL, "face", 0)), "hi"),
    (((FULL, "hi", 0), (FULL, "face", 0), (FULL, "face", 0)), "face"),
    (((FULL, "face", 0), (SHADE_DARK, "face", "deep"), (SHADE_MEDIUM, "face", "deep")),
     "face"),
    (((SHADE_DARK, "face", "deep"), (SHADE_MEDIUM, "face", "deep"),
      (SHADE_LIGHT, "face", "deep")), "deep"),
    (((SHADE_LIGHT, "face", "deep"), (BLANK, 7, "deep"), (BLANK, 7, "deep")), "deep"),
    (((SHADE_LIGHT, "glow", "deep"), (SHADE_LIGHT, "glow", "deep"), (BLANK, 7, "deep")),
     "deep"),
    (((SHADE_MEDIUM, "glow", "deep"), (SHADE_MEDIUM, "glow", "deep"),
      (SHADE_LIGHT, "glow", "deep")), "glow"),
    (((FULL, "glow", 0), (SHADE_DARK, "glow", "deep"), (SHADE_MEDIUM, "glow", "deep")),
     "glow"),
)


def logo(cv, word, x, y, widths=LOGO_WIDTHS, heights=LOGO_HEIGHTS, gap=2, style=CHROME,
         shadow="dim"):
    """Draws the word with its top-left at column x (None: centred), text row y, and a dotted
    shadow on the black below and right of it; returns the column it starts at."""
    mask, width = word_mask(word, widths, heights, gap)
    x = 1 + (COLUMNS - width) // 2 if x is None else x
    rows = sum(heights) // 2
    py0 = 2 * y - 1

    def tone(my):  # the tail below the line takes the bottom row's colours
        return style[min(len(style) - 1, (my // 2) * len(style) // rows)]

    for (mx, my) in mask:
        cv.plot(x + mx, py0 + my, tone(my)[1])
    cv.fold_pixels()
    covered = {(mx, my // 2) for (mx, my) in mask}
    for (mx, row) in sorted(covered) if shadow else ():
        if (mx + 1, row + 1) not in covered and cv.get(x + mx + 1, y + row + 1)[0] == BLANK:
            cv.put(x + mx + 1, y + row + 1, SHADE_MEDIUM, shadow, 0)
    for (mx, my) in mask:
        if my % 2 or (mx, my + 1) not in mask:
            continue
        inside = [(mx + d, my + i) in mask for d in (-1, 1) for i in (0, 1)]
        where = 0 if not all(inside[:2]) else 2 if not all(inside[2:]) else 1
        cv.put(x + mx, y + my // 2, *tone(my)[0][where])
    return x


SMALL_WIDTHS = (1,) * 7
SMALL_HEIGHTS = (1,) * 10
SMALL_CHROME = (
    (((FULL, "hi", 0), (FULL, "hi", 0), (FULL, "face", 0)), "hi"),
    (((FULL, "face", 0), (FULL, "face", 0), (FULL, "face", 0)), "face"),
    (((FULL, "face", 0), (SHADE_DARK, "face", "deep"), (SHADE_MEDIUM, "face", "deep")),
     "face"),
    (((BLANK, 7, "deep"), (BLANK, 7, "deep"), (BLANK, 7, "deep")), "deep"),
    (((FULL, "glow", 0), (FULL, "glow", 0), (FULL, "glow", 0)), "glow"),
)


def band(cv, y0, y1, x0=1, x1=COLUMNS, colour="rim", shadow=0, lit=None):
    """A plate of colour: half blocks along its top and bottom edges (the top one lit, if
    given a colour), shading where it ends and, under its bottom edge, the shadow colour."""
    for x in range(x0, x1 + 1):
        cv.put(x, y0, LOWER, lit or colour, 0)
        cv.put(x, y1, UPPER, colour, shadow if x > x0 + 3 else 0)
        for y in range(y0 + 1, y1):
            cv.put(x, y, BLANK, 7, colour)
    for y in range(y0, y1 + 1):
        for i, ch in enumerate((SHADE_LIGHT, SHADE_MEDIUM, SHADE_DARK)):
            cv.put(x0 + i, y, ch, colour, 0)
            cv.put(x1 - i, y, ch, colour, 0)


def intro():
    cv = Canvas(19)
    logo(cv, "QUORBEL", None, 1)
    width = word_mask("QRB", SMALL_WIDTHS, SMALL_HEIGHTS, 2)[1]
    qx = 1 + (COLUMNS - width) // 2
    for x0, x1, words in ((2, qx - 3, "\u2219 membership \u2219"),
                          (qx + width + 2, 79, "\u2219 application \u2219")):
        band(cv, 11, 15, x0, x1, shadow="dim", lit="glow")
        cv.text((x0 + x1 + 1 - len(words)) // 2, 13, words, "ink", "rim")
    logo(cv, "QRB", qx, 11, SMALL_WIDTHS, SMALL_HEIGHTS, style=SMALL_CHROME, shadow=None)
    band(cv, 17, 19, 10, 71, "deep", shadow="dim", lit="face")
    cv.centre(18, "RAVIVOZU \u2219 the Quorbel membership application", "hi", "deep")
    cv.text(76, 19, "brx", "dim")
    return cv


MENU_WIDTHS = (3, 2, 2, 2, 2, 2, 3)
MENU_SCHEME = {"hi": 15, "face": 11, "deep": 3, "rim": 1, "glow": 9, "dim": 8}
# Where the menu's items stand on the bottom row: each label begins one column after its
# item's leading blank, and a dot sits between neighbouring items.
MENU_LABELS = ((6, "Apply as Coder"), (23, "Apply as DistSite"), (43, "Apply as Artist"),
               (61, "Apply as Writer"))
MENU_DOTS = (21, 41, 59)
MENU_LABEL_ATTR = 0x08


MENU_KINDS = (
    ("Coder", "you write the group's intros, demos and utilities"),
    ("DistSite", "your board carries the group's releases"),
    ("Artist", "you draw ANSI, ASCII, RIP or VGA pictures"),
    ("Writer", "you write for the group's magazine and its news"),
)


def menu():
    cv = Canvas(25)
    logo(cv, "QRB", None, 2, MENU_WIDTHS, gap=4)
    cv.centre(11, "\u2219 membership application \u2219", "face")
    band(cv, 12, 22, 3, 78, lit="glow")
    cv.text(9, 13, "Choose the kind of membership you are applying for:", "hi", "rim")
    for i, (kind, what) in enumerate(MENU_KINDS):
        cv.text(11, 15 + i, "\u2219", "glow", "rim")
        cv.text(13, 15 + i, kind, "hi", "rim")
        cv.text(23, 15 + i, what, "face", "rim")
    cv.text(9, 20, "\u2190 \u2192 move    Enter or Space choose    Esc skips the application",
            "glow", "rim")
    for x, label in MENU_LABELS:
        cv.text(x, 25, label, MENU_LABEL_ATTR & 15)
    for x in MENU_DOTS:
        cv.put(x, 25, 0xF9, "deep")
    for x in range(3, 79):
        cv.put(x, 24, LOWER, "dim", 0)
    cv.text(76, 10, "brx", "dim")
    return cv


FORM_SCHEME = {"hi": 15, "face": 11, "deep": 3, "rim": 1, "glow": 9, "dim": 8}
# The panel the questionnaire writes into, and the border around it.
PANEL = (16, 20, 65, 22)
BORDER = (13, 19, 68, 23)
PANEL_ATTR = 0x3B


def form():
    cv = Canvas(23)
    logo(cv, "QUORBEL", None, 2)
    band(cv, 13, 15, 2, 79, "rim", lit="glow")
    cv.centre(14, "\u2219  a p p l i c a t i o n   f o r m  \u2219", "hi", "rim")
    cv.centre(17, "answer each question and confirm it with Enter", "dim")
    x0, y0, x1, y1 = BORDER
    band(cv, y0, y1, x0, x1, PANEL_ATTR >> 4, lit=PANEL_ATTR & 15)
    px0, py0, px1, py1 = PANEL
    cv.fill(px0, py0, px1, py1, BLANK, PANEL_ATTR & 15, PANEL_ATTR >> 4)
    return cv


EXIT_SCHEME = {"hi": 15, "face": 12, "deep": 4, "rim": 6, "glow": 14, "dim": 8}


def ascii_logo(cv, word, x, y, bright=15, body=7, dots=8):
    """The word in plain ASCII, the way logos are drawn for text files: one character for
    each column of the face and each two of its rows (and the tail's), dollar signs for the
    strokes."""
    mask, width = word_mask(word, SMALL_WIDTHS, SMALL_HEIGHTS, 1)
    for row in range(len(SMALL_HEIGHTS) // 2 + 1):
        for col in range(width):
            top, bottom = (col, 2 * row) in mask, (col, 2 * row + 1) in mask
            left = (col - 1, 2 * row) in mask or (col - 1, 2 * row + 1) in mask
            if top and bottom:
                cv.put(x + col, y + row, ord("$" if left else "S"), bright if row == 0 else body)
            elif top:
                cv.put(x + col, y + row, ord("\"" if left else "`"), dots)
            elif bottom:
                cv.put(x + col, y + row, ord("s" if left else "."), bright if row == 0 else body)


def exit_screen():
    cv = Canvas(24)
    logo(cv, "QUORBEL", None, 2)
    band(cv, 12, 14, 2, 79, "rim", lit="glow")
    cv.centre(13, "\u2219  t h a n x   f o r   a p p l y i n g  \u2219", "hi", "rim")
    width = word_mask("QUORBEL", SMALL_WIDTHS, SMALL_HEIGHTS, 1)[1]
    ax = 1 + (COLUMNS - width) // 2
    ascii_logo(cv, "QUORBEL", ax, 16)
    cv.text(ax + width - 7, 22, "dR/VeLD", 8)
    cv.centre(23, "coders \u2219 boards \u2219 artists \u2219 writers \u2219 see you in the scene",
              "glow")
    cv.text(77, 24, "brx", "dim")
    return cv
