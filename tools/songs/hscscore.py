#!/usr/bin/env python3
"""Compiles a song score (tools/songs/*.score) into an HSC-Tracker module.

    python3 tools/songs/hscscore.py tools/songs/intro.score assets/intro.hsc
    python3 tools/songs/hscscore.py --check tools/songs/intro.score assets/intro.hsc

With --check the module is not written but compared: the run fails if the committed module is
not what the score makes.

The score format, one statement per line, a word starting with '#' starts a comment, indented
lines continue the statement above:

    order 0 1 2 end            pattern numbers in play order; 'end' is the FFh loop marker
    behind 03 03 06            hex bytes stored right behind the marker (never played)
    fill FF                    hex byte for the rest of the list up to position 50
    at 50 11                   hex byte at one position
    channels lead pad ...      names of channels 0 to 8, used as labels in patterns
    instrument N name          a 12-byte instrument record, followed by indented lines:
        car: mult=1 level=0 ar=15 dr=4 sl=2 rr=6 wave=0 [am] [vib] [sus] [ksr] [ksl=0]
        mod: (the same for the modulator)
        fb=5 additive=0 detune=7
    phrase name                a reusable run of rows (tokens below)
    pattern N [title]          a 64-row pattern; indented lines 'label: tokens' fill a
                               channel, 'label: =other>3' copies channel 'other' three rows
                               later, 'speed ROW TICKS' puts a speed change on a free cell
    expect KEY VALUES          a property the module must have, or the tool writes nothing:
        size BYTES, ticks N (one pass), notes LOW HIGH (exactly the extremes used),
        instruments 0-8 (exactly the records defined), detune D 0-4 (those records detuned by
        D, no others), effects none | 11h-1Fh ... (all effects within), changes none | 1-10
        (instrument changes only to these), speeds 9:0=F3h ... (exactly these speed changes)

Tokens, each covering one row unless ':N' makes it cover N (the rest of the rows are empty):
    C4 F#3 Bb5   a note (octave as in scientific pitch: A4 is the A near 440 Hz; note byte n
                 sounds as MIDI key n + 12, the first semitone of a block being its C#)
    .            nothing new          ^   key off          i5   load instrument 5
    s+3 / s-2    suffix on a note or '.': slide the pitch up 3 or down 2 frequency steps
    $name        the phrase; $name+5 transposed up five semitones; $name*2 twice
    |            bar line: asserts that a whole number of 16-row bars came before it
"""
import re
import sys

ROWS = 64
CHANNELS = 9
BAR = 16
ORDER_LEN = 51
INSTRUMENTS = 128
MODULE_HEAD = 12 * INSTRUMENTS + ORDER_LEN  # 1587
PATTERN_SIZE = ROWS * CHANNELS * 2  # 1152
KEY_OFF, INSTRUMENT_CHANGE, END = 0x7F, 0x80, 0xFF
START_SPEED = 2
NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
# Frequency numbers of the module format's semitones; the first is C# of its block.
FREQUENCIES = [0x16B, 0x181, 0x198, 0x1B0, 0x1CA, 0x1E5, 0x202, 0x220, 0x241, 0x263, 0x287,
               0x2AE]


class ScoreError(Exception):
    pass


def fail(where, message):
    raise ScoreError(f"{where}: {message}")


# --- parsing -------------------------------------------------------------------------------

def statements(text):
    """Yields (line number, statement words, continuation lines as word lists)."""
    current = None
    for number, raw in enumerate(text.splitlines(), 1):
        line = re.sub(r"(^|\s)#.*", "", raw).rstrip()
        if not line.strip():
            continue
        if line[0].isspace():
            if current is None:
                fail(f"line {number}", "indented line without a statement")
            current[2].append((number, line.split()))
        else:
            if current:
                yield current
            current = (number, line.split(), [])
    if current:
        yield current


def note_number(name, where):
    """Module note byte for a pitch name: note n sounds as MIDI key n + 12."""
    m = re.fullmatch(r"([A-G])([#b]?)(-?\d)", name)
    if not m:
        fail(where, f"not a note: {name}")
    midi = 12 * (int(m.group(3)) + 1) + NOTE_NAMES[m.group(1)]
    midi += {"#": 1, "b": -1, "": 0}[m.group(2)]
    n = midi - 12
    if not 1 <= n <= 0x60:
        fail(where, f"note {name} is outside the module's range")
    return n


OP_FIELDS = {"mult", "level", "ar", "dr", "sl", "rr", "wave", "ksl"}
OP_FLAGS = {"am": 0x80, "vib": 0x40, "sus": 0x20, "ksr": 0x10}


def operator(words, where):
    fields = {"mult": 0, "level": 0, "ar": 0, "dr": 0, "sl": 0, "rr": 0, "wave": 0, "ksl": 0}
    flags = 0
    for w in words:
        if w in OP_FLAGS:
            flags |= OP_FLAGS[w]
            continue
        key, _, value = w.partition("=")
        if key not in OP_FIELDS or not value.isdigit():
            fail(where, f"bad operator field {w}")
        fields[key] = int(value)
    limits = {"mult": 15, "level": 63, "ar": 15, "dr": 15, "sl": 15, "rr": 15, "wave": 3,
              "ksl": 3}
    for key, top in limits.items():
        if fields[key] > top:
            fail(where, f"{key}={fields[key]} is above {top}")
    return {
        "char": flags | fields["mult"],
        "level": fields["ksl"] << 6 | fields["level"],
        "adr": fields["ar"] << 4 | fields["dr"],
        "slr": fields["sl"] << 4 | fields["rr"],
        "wave": fields["wave"],
    }


def instrument(lines, where):
    ops, channel = {}, {"fb": 0, "additive": 0, "detune": 0}
    for number, words in lines:
        at = f"line {number}"
        if words[0] in ("car:", "mod:"):
            ops[words[0][:3]] = operator(words[1:], at)
            continue
        for w in words:
            key, _, value = w.partition("=")
            if key not in channel or not value.isdigit():
                fail(at, f"bad channel field {w}")
            channel[key] = int(value)
    if set(ops) != {"car", "mod"}:
        fail(where, "an instrument needs a car: and a mod: line")
    if channel["fb"] > 7 or channel["additive"] > 1 or channel["detune"] > 15:
        fail(where, "fb is 0-7, additive 0-1, detune 0-15")
    car, mod = ops["car"], ops["mod"]
    record = [car["char"], mod["char"], car["level"], mod["level"], car["adr"], mod["adr"],
              car["slr"], mod["slr"], channel["fb"] << 1 | channel["additive"], car["wave"],
              mod["wave"], channel["detune"] << 4]
    if not any(record):
        fail(where, "an instrument may not be all zero (that marks an unused record)")
    return record


TOKEN = re.compile(r"(?P<body>[A-G][#b]?-?\d|\.|\^|i\d+)"
                   r"(?:s(?P<slide>[+-]\d+))?(?::(?P<rows>\d+))?")
PHRASE_REF = re.compile(r"\$(?P<name>\w+)(?P<shift>[+-]\d+)?(?:\*(?P<times>\d+))?")


class Cell:
    __slots__ = ("note", "effect")

    def __init__(self, note=0, effect=0):
        self.note, self.effect = note, effect


def expand(tokens, phrases, where, depth=0):
    """Turns tokens into a list of rows, each (note byte, effect byte)."""
    if depth > 8:
        fail(where, "phrases nest too deep")
    rows = []
    for tok in tokens:
        if tok == "|":
            if len(rows) % BAR:
                fail(where, f"bar line after {len(rows)} rows, not a whole number of bars")
            continue
        ref = PHRASE_REF.fullmatch(tok)
        if ref:
            name = ref.group("name")
            if name not in phrases:
                fail(where, f"unknown phrase {name}")
            body = expand(phrases[name], phrases, f"{where} in ${name}", depth + 1)
            shift = int(ref.group("shift") or 0)
            for _ in range(int(ref.group("times") or 1)):
                for note, effect in body:
                    if 1 <= note <= 0x60:
                        note += shift
                        if not 1 <= note <= 0x60:
                            fail(where, f"${name}{shift:+d} leaves the note range")
                    rows.append((note, effect))
            continue
        m = TOKEN.fullmatch(tok)
        if not m:
            fail(where, f"not a token: {tok}")
        body, effect = m.group("body"), 0
        if body == ".":
            note = 0
        elif body == "^":
            note = KEY_OFF
        elif body.startswith("i"):
            note, effect = INSTRUMENT_CHANGE, int(body[1:])
            if effect >= INSTRUMENTS:
                fail(where, f"no instrument {effect}")
        else:
            note = note_number(body, where)
        if m.group("slide"):
            if note == INSTRUMENT_CHANGE:
                fail(where, "an instrument change carries no effect")
            step = int(m.group("slide"))
            if not 1 <= abs(step) <= 16:
                fail(where, f"slide {step}: steps are 1 to 16")
            effect = (0x10 if step > 0 else 0x20) | (abs(step) - 1)
        rows.append((note, effect))
        rows.extend([(0, 0)] * (int(m.group("rows") or 1) - 1))
    return rows


def parse(text):
    song = {"order": [], "behind": [], "fill": END, "at": {}, "channels": [str(c) for c in
            range(CHANNELS)], "instruments": {}, "patterns": {}, "expect": {}}
    phrases, raw_patterns = {}, {}
    for number, words, more in statements(text):
        where, key, args = f"line {number}", words[0], words[1:]
        if key == "order":
            for a in args + [w for _, ws in more for w in ws]:
                song["order"].append(END if a == "end" else int(a))
        elif key == "behind":
            song["behind"] = [int(a, 16) for a in args]
        elif key == "fill":
            song["fill"] = int(args[0], 16)
        elif key == "at":
            song["at"][int(args[0])] = int(args[1], 16)
        elif key == "channels":
            if len(args) != CHANNELS:
                fail(where, "name all nine channels")
            song["channels"] = args
        elif key == "instrument":
            n = int(args[0])
            if n >= INSTRUMENTS or n in song["instruments"]:
                fail(where, f"instrument {n} is out of range or defined twice")
            song["instruments"][n] = instrument(more, where)
        elif key == "phrase":
            phrases[args[0]] = args[1:] + [w for _, ws in more for w in ws]
        elif key == "pattern":
            raw_patterns[int(args[0])] = (where, more)
        elif key == "expect":
            song["expect"][args[0]] = (where, args[1:])
        else:
            fail(where, f"unknown statement {key}")
    for p, (where, lines) in raw_patterns.items():
        song["patterns"][p] = build_pattern(p, lines, song["channels"], phrases, where)
    return song


def build_pattern(p, lines, names, phrases, where):
    grid = [[Cell() for _ in range(CHANNELS)] for _ in range(ROWS)]
    tokens, copies, speeds, label = {}, {}, [], None
    for number, words in lines:
        at = f"line {number}"
        if words[0] == "speed":
            speeds.append((int(words[1]), int(words[2]), at))
            continue
        if words[0].endswith(":"):
            label = words[0][:-1]
            if label not in names:
                fail(at, f"unknown channel {label}")
            if label in tokens:
                fail(at, f"channel {label} appears twice in pattern {p}")
            words = words[1:]
            tokens[label] = []
            if words and words[0].startswith("="):
                m = re.fullmatch(r"=(\w+)>(\d+)", words[0])
                if not m or m.group(1) not in names:
                    fail(at, f"bad copy {words[0]}")
                copies[label] = (m.group(1), int(m.group(2)), at)
                continue
        elif label is None:
            fail(at, "continuation without a channel")
        tokens[label].extend(words)
    for label, toks in tokens.items():
        if label in copies:
            continue
        rows = expand(toks, phrases, f"pattern {p} channel {label}")
        if len(rows) != ROWS:
            fail(f"{where} channel {label}", f"{len(rows)} rows instead of {ROWS}")
        c = names.index(label)
        for r, (note, effect) in enumerate(rows):
            grid[r][c] = Cell(note, effect)
    for label, (source, delay, at) in copies.items():
        src, dst = names.index(source), names.index(label)
        # The echo starts quiet: its first rows would belong to the pattern before.
        grid[0][dst] = Cell(KEY_OFF, 0)
        for r in range(ROWS - delay):
            cell = grid[r][src]
            if cell.note == INSTRUMENT_CHANGE:
                fail(at, "a copied channel may not change instruments")
            grid[r + delay][dst] = Cell(cell.note, cell.effect)
    for row, ticks, at in speeds:
        if not 1 <= ticks <= 16 or not 0 <= row < ROWS:
            fail(at, "speed ROW TICKS with TICKS 1-16")
        free = [c for c in range(CHANNELS) if grid[row][c].effect == 0 and
                grid[row][c].note != INSTRUMENT_CHANGE]
        if not free:
            fail(at, f"no free cell for the speed change on row {row}")
        grid[row][free[-1]].effect = 0xF0 | (ticks - 1)
    return grid


# --- the module ----------------------------------------------------------------------------

def assemble(song):
    order = song["order"]
    if END not in order:
        fail("order", "the list needs an end marker")
    patterns = sorted(song["patterns"])
    if patterns != list(range(len(patterns))):
        fail("patterns", f"patterns must be numbered 0 to P-1, got {patterns}")
    used = {o for o in order if o < 0x80}
    if max(used) != len(patterns) - 1 or used != set(patterns):
        fail("order", "every pattern must be played, and only defined ones")
    listed = order + song["behind"]
    listed += [song["fill"]] * (ORDER_LEN - len(listed))
    for pos, value in song["at"].items():
        listed[pos] = value
    if len(listed) != ORDER_LEN:
        fail("order", f"the list has {len(listed)} positions, at most {ORDER_LEN}")
    data = bytearray(12 * INSTRUMENTS)
    for n, record in song["instruments"].items():
        data[12 * n:12 * n + 12] = bytes(record)
    data += bytes(listed)
    for p in patterns:
        for row in song["patterns"][p]:
            for cell in row:
                data += bytes((cell.note, cell.effect))
    return bytes(data)


def read_module(data):
    """Splits module bytes into instrument records, the order list and pattern grids."""
    instruments = [data[12 * i:12 * i + 12] for i in range(INSTRUMENTS)]
    order = data[12 * INSTRUMENTS:MODULE_HEAD]
    count = (len(data) - MODULE_HEAD) // PATTERN_SIZE
    patterns = []
    for p in range(count):
        base = MODULE_HEAD + PATTERN_SIZE * p
        patterns.append([[(data[base + 18 * r + 2 * c], data[base + 18 * r + 2 * c + 1])
                          for c in range(CHANNELS)] for r in range(ROWS)])
    return instruments, order, patterns


def play_order(order):
    """Pattern numbers of one pass, following the markers from position 0 until play loops."""
    pos, seen, played = 0, set(), []
    while True:
        value = order[pos]
        if value >= 0x80:
            target = 0 if value == END or value - 0x80 >= 49 else value - 0x80
            if target == 0:
                return played
            pos = target
            continue
        if pos in seen:
            fail("order", "the list loops without coming back to position 0")
        seen.add(pos)
        played.append(value)
        pos += 1
        if pos >= ORDER_LEN:
            fail("order", "play runs off the end of the list")


def measure(data):
    """Facts about a module: ticks of one pass, notes, effects, speed changes, slide safety."""
    instruments, order, patterns = read_module(data)
    facts = {"notes": set(), "effects": set(), "speeds": set(), "changes": set(), "ticks": 0}
    speed = START_SPEED
    loaded = list(range(CHANNELS))
    freq = [None] * CHANNELS  # low byte of each channel's sounding frequency, with detune
    for p in play_order(order):
        for r, row in enumerate(patterns[p]):
            last = False
            for c, (note, effect) in enumerate(row):
                if note == INSTRUMENT_CHANGE:
                    facts["changes"].add(effect & 0x7F)
                    loaded[c] = effect & 0x7F
                    freq[c] = None
                    continue
                if 1 <= note <= 0x60:
                    facts["notes"].add(note)
                    detune = instruments[loaded[c]][11] >> 4
                    freq[c] = (FREQUENCIES[(note - 1) % 12] & 0xFF) + detune
                elif note not in (0, KEY_OFF):
                    fail(f"pattern {p} row {r} channel {c}", f"note byte {note:02X}h")
                if effect:
                    facts["effects"].add(effect)
                kind = effect >> 4
                if kind in (1, 2):
                    if freq[c] is None:
                        fail(f"pattern {p} row {r} channel {c}", "slide without a note")
                    freq[c] += (effect & 15) + 1 if kind == 1 else -((effect & 15) + 1)
                    if not 0 <= freq[c] <= 0xFF:
                        fail(f"pattern {p} row {r} channel {c}", "slide wraps the frequency")
                elif kind == 0xF:
                    speed = (effect & 15) + 1
                    facts["speeds"].add((p, r, effect))
                elif effect == 0x01:
                    last = True
            facts["ticks"] += speed
            if last:
                break
    if speed != START_SPEED:
        fail("speed", f"a pass ends at speed {speed}, so the next pass would differ")
    for c, instrument in enumerate(loaded):
        if instrument != c:
            fail("instruments", f"a pass ends with instrument {instrument} in channel {c}, so the "
                 "next pass would differ")
    facts["defined"] = {i for i, rec in enumerate(instruments) if any(rec)}
    facts["detunes"] = {i: rec[11] >> 4 for i, rec in enumerate(instruments) if rec[11]}
    facts["patterns"] = len(patterns)
    return facts


def number_set(words):
    """'1-10 12' -> {1..10, 12}; numbers in hex when they carry an h suffix."""
    out = set()
    for w in words:
        lo, _, hi = w.partition("-")
        conv = (lambda s: int(s[:-1], 16)) if lo.endswith("h") else int
        out |= set(range(conv(lo), conv(hi or lo) + 1))
    return out


def check(song, data, facts):
    for key, (where, args) in song["expect"].items():
        if key == "size":
            ok, got = len(data) == int(args[0]), len(data)
        elif key == "ticks":
            ok, got = facts["ticks"] == int(args[0]), facts["ticks"]
        elif key == "notes":
            got = (min(facts["notes"]), max(facts["notes"]))
            ok = got == (int(args[0]), int(args[1]))
        elif key == "instruments":
            ok, got = facts["defined"] == number_set(args), sorted(facts["defined"])
        elif key == "changes":
            got = sorted(facts["changes"])
            ok = facts["changes"] <= number_set(args) if args != ["none"] else not got
        elif key == "effects":
            allowed = set() if args == ["none"] else number_set(args)
            ok, got = facts["effects"] <= allowed, sorted(f"{e:02X}h" for e in facts["effects"])
        elif key == "speeds":
            want = set()
            for a in args:
                p, r, e = re.fullmatch(r"(\d+):(\d+)=([0-9A-F]{2})h", a).groups()
                want.add((int(p), int(r), int(e, 16)))
            ok, got = facts["speeds"] == want, sorted(facts["speeds"])
        elif key == "detune":
            value, members = int(args[0]), number_set(args[1:])
            ok, got = facts["detunes"] == {i: value for i in members}, facts["detunes"]
        else:
            fail(where, f"unknown expectation {key}")
        if not ok:
            fail(where, f"expected {key} {' '.join(args)}, the module has {got}")


def main(argv):
    compare = argv[1:2] == ["--check"]
    if compare:
        argv = argv[:1] + argv[2:]
    if len(argv) != 3:
        print(__doc__.splitlines()[2].strip(), file=sys.stderr)
        return 2
    try:
        with open(argv[1], encoding="utf-8") as f:
            song = parse(f.read())
        data = assemble(song)
        facts = measure(data)
        check(song, data, facts)
    except ScoreError as e:
        print(f"{argv[1]}: {e}", file=sys.stderr)
        return 1
    if compare:
        with open(argv[2], "rb") as f:
            if f.read() != data:
                print(f"{argv[2]} is not what {argv[1]} makes: rebuild it", file=sys.stderr)
                return 1
        print(f"{argv[2]} is what {argv[1]} makes")
        return 0
    with open(argv[2], "wb") as f:
        f.write(data)
    print(f"{argv[2]}: {len(data)} bytes, {facts['patterns']} patterns, {facts['ticks']} ticks "
          f"a pass, notes {min(facts['notes'])}-{max(facts['notes'])}, "
          f"effects {sorted(f'{e:02X}h' for e in facts['effects']) or 'none'}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
