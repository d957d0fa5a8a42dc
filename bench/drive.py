#!/usr/bin/env python3
"""Drives the real program as a user would, and measures it from outside.

The terminal program runs in a pseudo-terminal of 80 x 25 whose output is read back through a
small model of the screen (only the sequences the program's screen writer sends), so the driver
sees what a user sees, counts every byte, and splits the output into frames at the
synchronized-update brackets. The window program runs on an X server of the caller's (DISPLAY).
CPU is read from /proc per thread (nanoseconds on a processor), peak memory from the rusage of
the ended process.

Prints one JSON object with every figure; bench/run.sh turns it into the README's table.
"""
import argparse
import fcntl
import json
import os
import select
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

ESC = 0x1B
COLUMNS, ROWS = 80, 25
KEYS = {"Enter": b"\r", "Esc": b"\x1b", "BS": b"\x7f", "Left": b"\x1b[D"}


def palette(index):
    """The colour of a 256-colour index of the cube or the grey ramp, as xterm has it."""
    if index >= 232:
        return (8 + 10 * (index - 232),) * 3
    level = lambda i: 0 if i == 0 else 55 + 40 * i
    cube = index - 16
    return (level(cube // 36), level(cube // 6 % 6), level(cube % 6))


PALETTE = {palette(i): i for i in range(16, 256)}


def colour_length(base, rgb):
    """Length of the shortest exact SGR form of a colour: "38;5;n" or "38;2;r;g;b"."""
    if rgb in PALETTE:
        return len(f"{base};5;{PALETTE[rgb]}")
    return len(f"{base};2;{rgb[0]};{rgb[1]};{rgb[2]}")


def erase_length(n):
    return len(f"\x1b[{n}X") if n > 1 else len("\x1b[X")


class Screen:
    """The terminal's screen as the program's writer leaves it, fed the raw output (line wrap
    off, erasing in the current background colour). Colours are kept as (r, g, b), None for the
    terminal's own."""

    BLANK_PEN = (None, None, False)

    def __init__(self):
        self.cells = [[(" ", self.BLANK_PEN)] * COLUMNS for _ in range(ROWS)]
        self.row = self.column = 0
        self.pen = self.BLANK_PEN
        self.pending = b""
        self.total_bytes = 0
        self.frames = []  # (time, bytes, changed cells, lower bound in bytes, first-reckoned bound)
        self.frame_start = None  # (offset, copy of the cells) inside a frame
        self.first_frame_begin = self.first_frame_end = self.first_visible = None

    def text(self):
        return "\n".join("".join(c for c, _ in row) for row in self.cells)

    def feed(self, data, now):
        data = self.pending + data
        i = 0
        while i < len(data):
            b = data[i]
            if b == ESC:
                end = self._sequence_end(data, i)
                if end is None:
                    break
                self._sequence(data[i:end], self.total_bytes + i, now)
                i = end
            elif b == 0x0D:
                self.column = 0
                i += 1
            elif b == 0x0A:
                self.row = min(self.row + 1, ROWS - 1)
                i += 1
            elif b == 0x08:
                self.column = max(self.column - 1, 0)
                i += 1
            elif b < 0x20:
                i += 1
            else:
                n = 1 if b < 0x80 else 2 if b < 0xE0 else 3 if b < 0xF0 else 4
                if i + n > len(data):
                    break
                if self.row < ROWS and self.column < COLUMNS:
                    ch = data[i : i + n].decode("utf-8", "replace")
                    self.cells[self.row][self.column] = (ch, self.pen)
                self.column = min(self.column + 1, COLUMNS - 1)
                i += n
        self.total_bytes += i
        self.pending = data[i:]

    @staticmethod
    def _sequence_end(data, i):
        if i + 1 >= len(data):
            return None
        if data[i + 1] != ord("["):
            return i + 2
        j = i + 2
        while j < len(data):
            if 0x40 <= data[j] <= 0x7E:
                return j + 1
            j += 1
        return None

    def _sequence(self, seq, offset, now):
        text = seq.decode("ascii", "replace")
        if text == "\x1b[?2026h":
            self.frame_start = (offset, [row[:] for row in self.cells])
            if self.first_frame_begin is None:
                self.first_frame_begin = now
        elif text == "\x1b[?2026l" and self.frame_start:
            start, before = self.frame_start
            self.frame_start = None
            self._frame_done(offset + len(seq) - start, before, now)
            if self.first_frame_end is None:
                self.first_frame_end = now
        elif text.startswith("\x1b[?"):
            pass
        elif text.endswith("H"):
            parts = (text[2:-1].split(";") + ["", ""])[:2]
            self.row = min(int(parts[0] or 1), ROWS) - 1
            self.column = min(int(parts[1] or 1), COLUMNS) - 1
        elif text[-1] in "ABCDGX":
            n = int(text[2:-1] or 1)
            final = text[-1]
            if final == "A":
                self.row = max(self.row - n, 0)
            elif final == "B":
                self.row = min(self.row + n, ROWS - 1)
            elif final == "C":
                self.column = min(self.column + n, COLUMNS - 1)
            elif final == "D":
                self.column = max(self.column - n, 0)
            elif final == "G":
                self.column = min(n, COLUMNS) - 1
            else:
                erased = (" ", (None, self.pen[1], False))
                for c in range(self.column, min(self.column + n, COLUMNS)):
                    self.cells[self.row][c] = erased
        elif text.endswith("m"):
            self.pen = self._sgr(text[2:-1].split(";") if len(text) > 3 else ["0"])
        elif text == "\x1b[2J":
            self.cells = [[(" ", self.BLANK_PEN)] * COLUMNS for _ in range(ROWS)]

    def _sgr(self, params):
        fore, back, blink = self.pen
        i = 0
        while i < len(params):
            p = params[i]
            if p in ("38", "48"):
                if i + 1 < len(params) and params[i + 1] == "2":
                    rgb, width = tuple(int(v) for v in params[i + 2 : i + 5]), 5
                else:
                    rgb, width = palette(int(params[i + 2])), 3
                fore, back = (rgb, back) if p == "38" else (fore, rgb)
                i += width
                continue
            if p in ("", "0"):
                fore, back, blink = self.BLANK_PEN
            elif p == "5":
                blink = True
            elif p == "25":
                blink = False
            i += 1
        return (fore, back, blink)

    @staticmethod
    def _looks(cell):
        """What a cell shows: a space, or a glyph in its background's colour, only that colour."""
        ch, (fore, back, blink) = cell
        if ch == " " or fore == back:
            return (" ", (None, back, False))
        return cell

    def _frame_done(self, size, before, now):
        glyphs, changed, fores, backs = 0, [], set(), set()
        for r in range(ROWS):
            blanks = 0  # a run of changed blanks of one background along the row
            for c in range(COLUMNS + 1):
                cell = self._looks(self.cells[r][c]) if c < COLUMNS else None
                new = c < COLUMNS and cell != self._looks(before[r][c])
                blank = new and cell[0] == " "
                if blanks and not (blank and cell[1][1] == run_back):
                    glyphs += min(blanks, erase_length(blanks))
                    blanks = 0
                if not new:
                    continue
                changed.append(cell)
                _, (fore, back, _) = cell
                if back:
                    backs.add(back)
                if blank:
                    blanks, run_back = blanks + 1, back
                else:
                    glyphs += len(cell[0].encode("utf-8"))
                    if fore:
                        fores.add(fore)
        # Whatever the encoding, every changed cell is written at least as its glyph (a run of
        # blanks at least as an erase), and every colour it is drawn in is named at least once,
        # in its shortest exact form ("ESC [" ... "m" shared by at most a foreground and a
        # background).
        colours = (sum(colour_length(38, rgb) + 1 for rgb in fores)
                   + sum(colour_length(48, rgb) + 1 for rgb in backs)
                   + 2 * max(len(fores), len(backs)))
        # The limit as the figures were first reckoned: every changed cell's glyph, blanks
        # included, and each colour named once in the 24-bit form.
        first = (sum(len(ch.encode("utf-8")) for ch, _ in changed)
                 + sum(len(f"38;2;{r};{g};{b}") + 1 for r, g, b in fores)
                 + sum(len(f"48;2;{r};{g};{b}") + 1 for r, g, b in backs)
                 + 2 * max(len(fores), len(backs)))
        self.frames.append((now, size, len(changed), glyphs + colours if changed else 0,
                            first if changed else 0))
        if self.first_visible is None and any(self._visible(cell) for cell in changed):
            self.first_visible = now

    @staticmethod
    def _visible(cell):
        """Not black on black: a glyph in a colour, or a coloured background."""
        ch, (fore, back, _) = cell
        lit = lambda rgb: rgb is not None and rgb != (0, 0, 0)
        return lit(back) or (ch not in " \u00a0" and lit(fore))


class Run:
    """The terminal program in a pseudo-terminal of its own."""

    def __init__(self, argv, env, cwd):
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        self.master = master
        self.screen = Screen()
        self.t0 = time.monotonic()
        self.proc = subprocess.Popen(
            argv,
            stdin=slave,
            stdout=slave,
            stderr=slave,
            env=env,
            cwd=cwd,
            start_new_session=True,
            preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0),
        )
        os.close(slave)
        self.eof = False
        self.last_output = self.t0
        self.usage = None
        self.status = None

    def now(self):
        return time.monotonic() - self.t0

    def pump(self, timeout):
        """Reads what the program sends for up to `timeout` seconds; True if anything came."""
        if self.eof:
            time.sleep(timeout)
            return False
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.master, 65536)
        except OSError:
            data = b""
        if not data:
            self.eof = True
            return False
        self.last_output = time.monotonic()
        self.screen.feed(data, self.now())
        return True

    def pump_for(self, seconds):
        end = time.monotonic() + seconds
        while (left := end - time.monotonic()) > 0:
            self.pump(left)

    def wait_for(self, condition, timeout, what):
        end = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > end or self.eof:
                raise SystemExit(f"drive.py: no {what} after {timeout} s; the screen:\n"
                                 + self.screen.text())
            self.pump(0.05)

    def wait_text(self, text, timeout=60):
        # In either case: the terminal shows the custom font's small letters as the capitals
        # they are drawn as.
        self.wait_for(lambda: text.upper() in self.screen.text().upper(), timeout, repr(text))

    def wait_quiet(self, seconds, timeout=30):
        self.wait_for(lambda: time.monotonic() - self.last_output >= seconds, timeout, "quiet")

    def send(self, data):
        os.write(self.master, data)

    def cpu(self, seconds):
        # The screen is read meanwhile, so the program never waits on a full terminal.
        return cpu_share(self.proc.pid, seconds, self.pump_for)

    def finish(self, timeout=30):
        end = time.monotonic() + timeout
        while not self.eof and time.monotonic() < end:
            self.pump(0.1)
        _, self.status, self.usage = os.wait4(self.proc.pid, 0)
        self.proc.returncode = os.waitstatus_to_exitcode(self.status)
        os.close(self.master)
        return self.proc.returncode

    def kill(self):
        os.kill(self.proc.pid, signal.SIGTERM)  # Popen's own would reap it, and wait4 not
        return self.finish()


def thread_times(pid):
    """{thread id: (name, nanoseconds on a processor)} of a live process."""
    times = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                ns = int(f.read().split()[0])
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                name = f.read().strip()
        except OSError:
            continue
        times[tid] = (name, ns)
    return times


def cpu_share(pid, seconds, wait=time.sleep):
    """Share of one core over `seconds`, in all and per thread (by name), in percent."""
    before, start = thread_times(pid), time.monotonic()
    wait(seconds)
    after, wall = thread_times(pid), time.monotonic() - start
    per_thread = {}
    for tid, (name, ns) in after.items():
        used = ns - before.get(tid, (name, 0))[1]
        per_thread[name] = per_thread.get(name, 0) + used / 1e9 / wall * 100
    return {"total": sum(per_thread.values()), "threads": per_thread}


def environment(colours="truecolor"):
    env = dict(os.environ, LC_ALL="C.UTF-8")
    # TERM as a terminal that takes 24-bit colour says it, or as one that takes 256 colours.
    env["TERM"] = "xterm-256color" if colours == "truecolor" else "screen-256color"
    env.pop("TMUX", None)
    if colours == "truecolor":
        env["COLORTERM"] = "truecolor"
    else:
        env.pop("COLORTERM", None)
    # A sound device that takes samples at the real rate and plays them nowhere. The program
    # opens it with NOSOUND too (the chip then stays silent).
    env["SDL_AUDIODRIVER"] = "dummy"
    return env


def sound_args(sound):
    return [] if sound else ["NOSOUND"]


def bare_process(runs):
    """The same start and read-back for a process that only prints a frame's brackets."""
    times = []
    with tempfile.TemporaryDirectory() as work:
        for _ in range(runs):
            run = Run(["printf", "\\033[?2026h \\033[?2026l"], environment(), work)
            run.wait_for(lambda: run.screen.first_frame_end is not None, 20, "output")
            times.append(run.screen.first_frame_end * 1000)
            run.finish()
    return summary(times)


def first_frame(binary, sound, runs):
    begins, ends, visible = [], [], []
    with tempfile.TemporaryDirectory() as work:
        for _ in range(runs):
            run = Run([binary] + sound_args(sound), environment(), work)
            run.wait_for(lambda: run.screen.first_visible is not None, 20, "picture")
            begins.append(run.screen.first_frame_begin * 1000)
            ends.append(run.screen.first_frame_end * 1000)
            visible.append(run.screen.first_visible * 1000)
            run.kill()
    return {"first_bytes_ms": summary(begins), "complete_ms": summary(ends),
            "visible_ms": summary(visible)}


def summary(values):
    return {"min": min(values), "median": statistics.median(values), "max": max(values),
            "n": len(values)}


def read_keys(path):
    answers = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            question, keys = line.split("\t", 1)
            answers.append((question, keys))
    return answers


def type_keys(run, keys):
    while keys:
        if keys[0] == "{":
            name, keys = keys[1:].split("}", 1)
            run.send(KEYS[name])
            if name == "Esc":
                run.pump_for(0.2)  # a lone Esc, not the start of a sequence
        else:
            run.send(keys[0].encode("utf-8"))
            keys = keys[1:]
        run.pump_for(0.02)


def whole_run(binary, sound, colours, keys_file, idle_seconds, folder=None):
    """A coder's whole application, with waits for a key at the prompt and at the menu; the
    form is written in `folder` (a folder of its own when none is given)."""
    result = {}
    with tempfile.TemporaryDirectory() as temporary:
        work = folder or temporary
        run = Run([binary] + sound_args(sound), environment(colours), work)
        run.wait_text("Press Enter")
        result["to_prompt_s"] = run.now()
        phases = {"intro": run.screen.total_bytes}
        run.pump_for(1)  # the prompt's own entrance is over
        if idle_seconds:
            result["cpu_prompt"] = run.cpu(idle_seconds)
        phases["prompt"] = run.screen.total_bytes
        enter_at, frames_before = run.now(), len(run.screen.frames)
        run.send(KEYS["Enter"])
        run.wait_text("APPLY AS CODER", 30)
        run.wait_quiet(0.5)
        result["prompt_to_menu_s"] = run.last_output - run.t0 - enter_at
        phases["to_menu"] = run.screen.total_bytes
        # The frames from the prompt to the menu: the intro's picture fading out, the menu's
        # fading in.
        result["fade_frames"] = [f for f in run.screen.frames[frames_before:]]
        if idle_seconds:
            result["cpu_menu"] = run.cpu(idle_seconds)
        phases["menu"] = run.screen.total_bytes
        menu_left_at = run.now()
        run.send(KEYS["Enter"])
        answers = read_keys(keys_file)
        run.wait_text(answers[0][0], 30)
        result["menu_to_question_s"] = run.now() - menu_left_at
        if idle_seconds:
            # The page has come in; only the field's marker moves (never quiet, so no wait
            # for quiet here).
            run.pump_for(1)
            result["cpu_question"] = run.cpu(idle_seconds)
        for question, keys in answers:
            run.wait_text(question, 30)
            type_keys(run, keys)
        code = run.finish(60)
        if code != 0:
            raise SystemExit(f"drive.py: the whole run ended with {code}")
        result["seconds"] = run.now()
        result["bytes"] = run.screen.total_bytes + len(run.screen.pending)
        phases["form_and_exit"] = result["bytes"]
        # Bytes sent in each part of the run: the intro up to its prompt, the wait there, the
        # way to the menu, the menu's wait, the questions and the exit.
        result["phase_bytes"], previous = {}, 0
        for name, total in phases.items():
            result["phase_bytes"][name] = total - previous
            previous = total
        result["frames"] = len(run.screen.frames)
        result["max_rss_kib"] = run.usage.ru_maxrss
        result["cpu_seconds"] = run.usage.ru_utime + run.usage.ru_stime
    return result


def find_window(timeout):
    """The program's window once it is shown (xdotool's own --sync looks only twice a second)."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^RAVIVOZU"],
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[0]
        time.sleep(0.005)
    raise SystemExit("drive.py: no window")


def window_size(window):
    geometry = subprocess.run(["xdotool", "getwindowgeometry", window], capture_output=True,
                              text=True, check=True).stdout
    return geometry.split("Geometry:")[1].split()[0]


def window_waits(binary, sound, times, idle_seconds, size=None):
    """The window program at the prompt, on its way to the menu (the fades: whole pictures
    changing), at the menu and at the first question, each reached by the time it took in the
    terminal; at the size it opens at, or given `size` ("720x540") at once."""
    env = dict(os.environ, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")
    result = {}
    with tempfile.TemporaryDirectory() as work:
        t0 = time.monotonic()
        proc = subprocess.Popen([binary] + sound_args(sound), env=env, cwd=work,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        window = find_window(20)
        result["to_window_ms"] = (time.monotonic() - t0) * 1000
        if size:
            subprocess.run(["xdotool", "windowsize", "--sync", window] + size.split("x"),
                           check=True)
        result["size"] = window_size(window)
        time.sleep(max(0, times["to_prompt_s"] + 1.5 - (time.monotonic() - t0)))
        result["cpu_prompt"] = cpu_share(proc.pid, idle_seconds)
        subprocess.run(["xdotool", "key", "--window", window, "Return"], check=True)
        result["cpu_to_menu"] = cpu_share(proc.pid, times["prompt_to_menu_s"])
        time.sleep(1.5)
        result["cpu_menu"] = cpu_share(proc.pid, idle_seconds)
        subprocess.run(["xdotool", "key", "--window", window, "Return"], check=True)
        time.sleep(times["menu_to_question_s"] + 1.5)
        result["cpu_question"] = cpu_share(proc.pid, idle_seconds)
        proc.send_signal(signal.SIGTERM)
        proc.wait(10)
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--terminal", required=True, help="the ravivozu binary")
    parser.add_argument("--window", help="the ravivozu-vga binary (needs DISPLAY)")
    parser.add_argument("--keys", required=True, help="a coder's answers (tests/data/forms)")
    parser.add_argument("--runs", type=int, default=7, help="starts timed for the first frame")
    parser.add_argument("--idle", type=float, default=5, help="seconds of each CPU reading")
    args = parser.parse_args()
    args.terminal = os.path.abspath(args.terminal)
    args.window = args.window and os.path.abspath(args.window)

    out = {"first_frame": {"bare_process_ms": bare_process(args.runs)}, "whole_run": {},
           "window": {}, "idle_seconds": args.idle}
    for sound in (False, True):
        label = "sound" if sound else "nosound"
        out["first_frame"][label] = first_frame(args.terminal, sound, args.runs)
        out["whole_run"][label] = whole_run(args.terminal, sound, "truecolor", args.keys,
                                            args.idle)
    out["whole_run"]["256"] = whole_run(args.terminal, True, "256", args.keys, 0)
    if args.window:
        times = out["whole_run"]["sound"]
        for sound in (False, True):
            out["window"]["sound" if sound else "nosound"] = window_waits(
                args.window, sound, times, args.idle)
        # One whole multiple of the picture: the size it opens at on a smaller display.
        out["window"]["nosound_small"] = window_waits(args.window, False, times, args.idle,
                                                      "720x540")
    json.dump(out, sys.stdout, indent=1)


if __name__ == "__main__":
    main()
