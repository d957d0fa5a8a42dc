"""The frames of the intro's Enter prompt: 17 frames of 21 cells that the intro plays back and
forth. Frames 0-8 sweep a shine across the words; frames 9-16 open the brackets and run
arrows in towards the words. Colours: 08h dim, 07h lit, 0Fh the shine, 09h the brackets."""

from canvas import encode

WIDTH = 21
FRAMES = 17
SHINE_FRAMES = 9
DIM, LIT, SHINE, BRACKET = 0x08, 0x07, 0x0F, 0x09
WORDS = "Press Enter"

# The trim between each bracket and the words in the frames that change the text, from the
# bracket inwards; the right-hand side is the mirror image.
TRIMS = (
    (1, ""),
    (2, ""),
    (3, ""),
    (3, "\u00b7"),
    (3, "\u00b7\u2219"),
    (3, "\u00b7\u2219\u2666"),
    (3, "\u2219\u2666\u25ba"),
    (3, "\u2666\u25ba\u25ba"),
)
MIRROR = {"\u25ba": "\u25c4"}
TRIM_ATTR = {"[": BRACKET, "]": BRACKET, "\u00b7": DIM, "\u2219": DIM, "\u2666": LIT,
             "\u25ba": SHINE, "\u25c4": SHINE}


def frame(k):
    """One frame as 21 (character, attribute) pairs."""
    if k < SHINE_FRAMES:
        text = "   [ " + WORDS + " ]   "
        centre = 3 + round(k * (len(WORDS) + 3) / (SHINE_FRAMES - 1))
        attrs = []
        for i, c in enumerate(text):
            d = abs(i - centre)
            if c in "[]":
                attrs.append(SHINE if d == 0 else BRACKET)
            else:
                attrs.append(SHINE if d == 0 else LIT if d == 1 else DIM)
    else:
        opened, trim = TRIMS[k - SHINE_FRAMES]
        inner = WIDTH - 2 * (3 - opened) - 2 - len(WORDS)
        pad = " " * ((inner - 2 * len(trim)) // 2)
        right = "".join(MIRROR.get(c, c) for c in reversed(trim))
        text = " " * (3 - opened) + "[" + trim + pad + WORDS + pad + right + "]" + \
            " " * (3 - opened)
        attrs = [TRIM_ATTR.get(c, LIT) for c in text]
    data = encode(text)
    assert len(data) == WIDTH, (k, text)
    return bytes(b for pair in zip(data, attrs) for b in pair)


def build():
    return b"".join(frame(k) for k in range(FRAMES))
