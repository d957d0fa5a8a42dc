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


def filled(sk, r, c):
    return 0 <= r < len(sk) and 0 <= c < CAP_COLUMNS and sk[r][c]


def corner(sk, r, c, used):
    """For a clear corner pixel of the capital's box that sits in the crook of an L of set
    pixels (one side across, one up or down), the direction of the crook as (dx, dy); else
    None. Stretched, such a pixel is cut along the diagonal, so the face's chamfers turn
    into slopes."""
    if sk[r][c] or r not in (0, CAP_ROWS - 1) or c not in (0, used - 1):
        return None
    across = [d for d in (-1, 1) if filled(sk, r, c + d)]
    upright = [d for d in (-1, 1) if filled(sk, r + d, c)]
    if len(across) == 1 and len(upright) == 1:
        return across[0], upright[0]
    return None


def word_mask(word, widths, heights, gap, slopes=True):
    """The set of (column, pixel row) pairs, from 0, that the word covers, and its width.
    widths[i] is how many columns skeleton column i becomes, heights[j] how many pixel rows
    skeleton row j becomes (the tail row, if any, as high as the last); a blank in the word
    is one letter's width of nothing. With slopes, the chamfered corners are cut
    diagonally where the stretch leaves room for it."""
    cells, x = set(), 0
    letter_width = sum(widths)
    for ch in word:
        if ch != " ":
            sk = skeleton(ch)
            used = max((c for row in sk for c in range(CAP_COLUMNS) if row[c]), default=0) + 1
            y = 0
            for r in range(CAP_ROWS + 1):
                h = heights[min(r, CAP_ROWS - 1)]
                for dy in range(h):
                    cx = x
                    for c in range(used):
                        w = widths[c]
                        crook = corner(sk, r, c, used) if slopes and w * h > 1 else None
                        for dx in range(w):
                            if sk[r][c]:
                                cells.add((cx, y))
                            elif crook:
                                # distance from the clear side, 0 to 1 each way
                                u = (dx + 0.5) / w if crook[0] > 0 else (w - dx - 0.5) / w
                                v = (dy + 0.5) / h if crook[1] > 0 else (h - dy - 0.5) / h
                                if u + v >= 1:
                                    cells.add((cx, y))
                            cx += 1
                    y += 1
            x += sum(widths[:used]) + gap
        else:
            x += letter_width + gap
    return cells, x - gap
