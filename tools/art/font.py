"""The custom 8x16 font: the group's face (font.txt) for the printable ASCII codes, the
capitals' shapes for the lower-case codes too, and the usual code-page-437 shapes for every
other code, read from the system's console font (console-data, GPL-2) when the font is built."""

import gzip
import os

CONSOLE_FONT = "/usr/share/consolefonts/default8x16.psf.gz"
GLYPH_ROWS = 16
HERE = os.path.dirname(os.path.abspath(__file__))

# The shapes the pictures rely on, whatever the console font holds.
FIXED = {
    0x00: [0x00] * 16,
    0x20: [0x00] * 16,
    0xFF: [0x00] * 16,
    0xDB: [0xFF] * 16,
    0xDC: [0x00] * 7 + [0xFF] * 9,
    0xDF: [0xFF] * 7 + [0x00] * 9,
    0xDD: [0xF0] * 16,
    0xDE: [0x0F] * 16,
}


def console_glyphs(path=CONSOLE_FONT):
    """256 glyphs from a PSF1 font of 8x16 glyphs (4-byte header, then the glyphs)."""
    data = gzip.open(path).read()
    if data[:2] != b"\x36\x04" or data[3] != GLYPH_ROWS:
        raise ValueError("%s is not a PSF1 8x16 font" % path)
    body = data[4:4 + 256 * GLYPH_ROWS]
    return [list(body[c * GLYPH_ROWS:(c + 1) * GLYPH_ROWS]) for c in range(256)]


def drawn_glyphs(path=os.path.join(HERE, "font.txt")):
    """The glyphs drawn in font.txt, by character code."""
    lines = [l.rstrip("\n") for l in open(path, encoding="ascii")]
    lines = [l for l in lines if l.strip() and not l.startswith(";")]
    glyphs = {}
    for band in range(0, len(lines), 1 + GLYPH_ROWS):
        names = lines[band].split()
        rows = [l.split() for l in lines[band + 1:band + 1 + GLYPH_ROWS]]
        for n, row in enumerate(rows):
            if len(row) != len(names) or any(len(g) != 8 or set(g) - set("#.") for g in row):
                raise ValueError("band %r, row %d is not %d glyphs of 8 pixels" %
                                 (" ".join(names), n, len(names)))
        for i, name in enumerate(names):
            glyphs[ord(name)] = [int(r[i].replace("#", "1").replace(".", "0"), 2) for r in rows]
    return glyphs


def build():
    glyphs = console_glyphs()
    for c, g in drawn_glyphs().items():
        glyphs[c] = g
    for c in range(ord("a"), ord("z") + 1):
        glyphs[c] = list(glyphs[c - 0x20])
    for c, g in FIXED.items():
        glyphs[c] = list(g)
    return bytes(b for g in glyphs for b in g)
