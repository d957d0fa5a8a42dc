"""Big lettering in the group's face: the capitals of font.txt, stretched column by column and
row by row into half-block pixels, so the logos and the text font share one design."""

import font

CAP_TOP, CAP_ROWS, CAP_COLUMNS = 2, 10, 7


def skeleton(ch):
    """The capital's pixels as rows of booleans, 7 wide and 10 high, and one more row for a
    tail below the line (the Q's)."""
    glyph = font.drawn_glyphs()[ord(ch.upper())]
    return [[bool(glyph[CAP_TOP + r] & (0x80 >> c)) for c in range(CAP_COLUMNS)]
            for r in range(CAP_ROWS + 1)]


def word_mask(word, widths, heights, gap):
    """The set of (column, pixel row) pairs, from 0, that the word covers, and its width.
    widths[i] is how many columns skeleton column i becomes, heights[j] how many pixel rows
    skeleton row j becomes (the tail row, if any, as high as the last); a blank in the word
    is one letter's width of nothing."""
    cells, x = set(), 0
    letter_width = sum(widths)
    for ch in word:
        if ch != " ":
            sk = skeleton(ch)
            used = max((c for row in sk for c in range(CAP_COLUMNS) if row[c]), default=0) + 1
            y = 0
            for r in range(CAP_ROWS + 1):
                for dy in range(heights[min(r, CAP_ROWS - 1)]):
                    cx = x
                    for c in range(used):
                        for dx in range(widths[c]):
                            if sk[r][c]:
                                cells.add((cx, y))
                            cx += 1
                    y += 1
            x += sum(widths[:used]) + gap
        else:
            x += letter_width + gap
    return cells, x - gap
