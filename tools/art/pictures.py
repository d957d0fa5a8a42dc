"""The pictures, composed from lettering, shading and text. Each function returns a Canvas."""

from canvas import (BLANK, FULL, LOWER, SHADE_DARK, SHADE_LIGHT, SHADE_MEDIUM, UPPER, Canvas,
                    COLUMNS)
from lettering import word_mask

# The logo's stretch of the face's 7 columns and 10 rows: strokes three columns wide, bars
# three pixel rows high, 9 columns by 16 pixel rows (8 text rows) to a capital.
LOGO_WIDTHS = (2, 1, 1, 1, 1, 1, 2)
LOGO_HEIGHTS = (2, 1, 2, 2, 1, 2, 2, 1, 1, 2)

# One drawing, four colour schemes. Roles: "hi" the highlight; "face"/"deep" the bright and
# dark colour the letters are shaded between; "rim" the extrusion under and right of the
# letters, always a colour that may be a background; "glow" its bright partner; "dim" the
# colour of shadows on the black.
INTRO_SCHEMES = (
    {"hi": 15, "face": 10, "deep": 2, "rim": 7, "glow": 8, "dim": 8},    # grey and green
    {"hi": 15, "face": 11, "deep": 3, "rim": 1, "glow": 9, "dim": 1},    # blue and cyan
    {"hi": 15, "face": 13, "deep": 5, "rim": 2, "glow": 10, "dim": 8},   # green and magenta
    {"hi": 15, "face": 12, "deep": 4, "rim": 6, "glow": 14, "dim": 4},   # brown and red
)

# Chrome lettering, lit from the top left: white at the top, the bright colour shading into
# the dark one, a dark horizon across the middle and the second colour glowing up from the
# bottom. For each of a capital's eight text rows: how a cell wholly inside the letter is
# filled at the left edge of a stroke, inside it and at its right edge, and the solid colour
# of a half cell on the letter's edge.
CHROME = (
    (((FULL, "hi", 0), (FULL, "hi", 0), (FULL, "face", 0)), "hi"),
    (((FULL, "hi", 0), (FULL, "face", 0), (SHADE_DARK, "face", "deep")), "face"),
    (((FULL, "face", 0), (SHADE_DARK, "face", "deep"), (SHADE_MEDIUM, "face", "deep")),
     "face"),
    (((SHADE_DARK, "face", "deep"), (SHADE_LIGHT, "face", "deep"), (BLANK, 7, "deep")),
     "deep"),
    (((SHADE_LIGHT, "glow", "rim"), (BLANK, 7, "rim"), (BLANK, 7, "rim")), "rim"),
    (((SHADE_MEDIUM, "glow", "rim"), (SHADE_LIGHT, "glow", "rim"), (BLANK, 7, "rim")),
     "rim"),
    (((SHADE_DARK, "glow", "rim"), (SHADE_MEDIUM, "glow", "rim"),
      (SHADE_LIGHT, "glow", "rim")), "glow"),
    (((FULL, "glow", 0), (SHADE_DARK, "glow", "rim"), (SHADE_MEDIUM, "glow", "rim")), "glow"),
)


def logo(cv, word, x, y, widths=LOGO_WIDTHS, heights=LOGO_HEIGHTS, gap=2, style=CHROME,
         shadow="dim"):
    """Draws the word with its top-left at column x, text row y, and a dotted shadow on the
    black below and right of it; returns the word's mask and width."""
    mask, width = word_mask(word, widths, heights, gap)
    rows = sum(heights) // 2
    py0 = 2 * y - 1
    for (mx, my) in mask:
        cv.plot(x + mx, py0 + my, style[(my // 2) * len(style) // rows][1])
    cv.fold_pixels()
    covered = {(mx, my // 2) for (mx, my) in mask}
    for (mx, row) in sorted(covered):
        for dx, dy, ch in ((1, 1, SHADE_MEDIUM), (2, 1, SHADE_LIGHT)):
            if (mx + dx, row + dy) not in covered:
                cell = cv.get(x + mx + dx, y + row + dy)
                if cell[0] in (BLANK, SHADE_LIGHT):
                    cv.put(x + mx + dx, y + row + dy, ch, shadow, 0)
    for (mx, my) in mask:
        if my % 2 or (mx, my + 1) not in mask:
            continue
        inside = [(mx + d, my + i) in mask for d in (-1, 1) for i in (0, 1)]
        where = 0 if not all(inside[:2]) else 2 if not all(inside[2:]) else 1
        cv.put(x + mx, y + my // 2, *style[(my // 2) * len(style) // rows][0][where])
    return mask, width


def plaque(cv, x0, y0, x1, y1):
    """A dark plate with bevelled ends: half blocks of the rim along its top and bottom,
    shading at its ends."""
    for x in range(x0, x1 + 1):
        cv.put(x, y0, LOWER, "rim", 0)
        cv.put(x, y1, UPPER, "rim", 0)
        for y in range(y0 + 1, y1):
            cv.put(x, y, BLANK, 7, "deep")
    for y in range(y0 + 1, y1):
        for i, ch in enumerate((SHADE_LIGHT, SHADE_MEDIUM, SHADE_DARK)):
            cv.put(x0 + i, y, ch, "rim", "deep")
            cv.put(x1 - i, y, ch, "rim", "deep")


def intro():
    cv = Canvas(19)
    x = 1 + (COLUMNS - 77) // 2
    logo(cv, "QUORBEL", x, 2)
    plaque(cv, 8, 12, 73, 16)
    cv.centre(13, "\u2219 m e m b e r s h i p \u2219", "face", "deep")
    cv.centre(14, "join the coders, boards, artists and writers of Quorbel", "hi", "deep")
    cv.centre(15, "\u2219 a p p l i c a t i o n \u2219", "face", "deep")
    cv.centre(18, "RAVIVOZU \u2219 the Quorbel membership application", "hi")
    cv.text(76, 19, "brx", "rim")
    return cv


MENU_SCHEME = {"hi": 15, "face": 11, "deep": 3, "rim": 1, "glow": 9, "dim": 8}
# Where the menu's items stand on the bottom row: each label begins one column after its
# item's leading blank, and a dot sits between neighbouring items.
MENU_LABELS = ((6, "Apply as Coder"), (23, "Apply as DistSite"), (43, "Apply as Artist"),
               (61, "Apply as Writer"))
MENU_DOTS = (21, 41, 59)
MENU_LABEL_ATTR = 0x08


def menu():
    cv = Canvas(25)
    cv.fill(1, 1, COLUMNS, 13, BLANK, 7, 1)
    logo(cv, "QRB", 11, 3, widths=tuple(2 * w for w in LOGO_WIDTHS), gap=3)
    cv.centre(17, "Choose the kind of membership you apply for", "face")
    for x, label in MENU_LABELS:
        cv.text(x, 25, label, MENU_LABEL_ATTR & 15)
    for x in MENU_DOTS:
        cv.put(x, 25, 0xF9, 3)
    return cv


FORM_SCHEME = {"hi": 15, "face": 11, "deep": 3, "rim": 1, "glow": 9, "dim": 8}
# The panel the questionnaire writes into, and the border around it.
PANEL = (16, 20, 65, 22)
BORDER = (13, 19, 68, 23)
PANEL_ATTR = 0x3B


def form():
    cv = Canvas(23)
    logo(cv, "QUORBEL", 2, 3)
    cv.centre(14, "\u2219 membership application form \u2219", "face")
    x0, y0, x1, y1 = BORDER
    cv.fill(x0, y0, x1, y1, SHADE_MEDIUM, 1, 0)
    px0, py0, px1, py1 = PANEL
    cv.fill(px0, py0, px1, py1, BLANK, PANEL_ATTR & 15, PANEL_ATTR >> 4)
    return cv


EXIT_SCHEME = {"hi": 15, "face": 12, "deep": 4, "rim": 6, "glow": 14, "dim": 8}


def exit_screen():
    cv = Canvas(24)
    logo(cv, "QRB", 11, 4, widths=tuple(2 * w for w in LOGO_WIDTHS), gap=3)
    cv.centre(16, "thanx for applying to Quorbel", "face")
    return cv
