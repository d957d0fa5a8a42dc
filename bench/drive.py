#!/usr/bin/env python3
"""Drives the real program as a user would, and measures it from outside.

The terminal program runs in a pseudo-terminal of 80 x 25 whose output is read back through a
small model of the screen (tests/support/terminal_screen.py: only the sequences the program's
screen writer sends), so the driver sees what a user sees, counts every byte, and splits the
output into frames at the synchronized-update brackets. The window program runs on an X server
of the caller's (DISPLAY). CPU is read from /proc per thread (nanoseconds on a processor), peak
memory from the rusage of the ended process.

Prints one JSON object with every figure; bench/run.sh turns it into the README's table.
"""
import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "support"))
import program_line  # noqa: E402
import terminal_screen  # noqa: E402
from terminal_screen import COLUMNS, ROWS, palette  # noqa: E402

KEYS = {"Enter": b"\r", "Esc": b"\x1b", "BS": b"\x7f", "Left": b"\x1b[D"}


PALETTE = {palette(i): i for i in range(16, 256)}


def colour_length(base, rgb):
    """Length of the shortest exact SGR form of a colour: "38;5;n" or "38;2;r;g;b"."""
    if rgb in PALETTE:
        return len(f"{base};5;{PALETTE[rgb]}")
    return len(f"{base};2;{rgb[0]};{rgb[1]};{rgb[2]}")


def erase_length(n):
    return len(f"\x1b[{n}X") if n > 1 else len("\x1b[X")


def repeat_length(n):
    return len(f"\x1b[{n}b") if n > 1 else len("\x1b[b")


def strict_bound(runs, erases, repeats):
    """The fewest bytes any writer could show a frame's changes in on a terminal that erases in
    colour (`erases`) and repeats glyphs (`repeats`) or does not: `runs` are the runs of changed
    cells along each row, each a list of (glyph, pen) as the cells look. At least one byte to
    reach each run; a glyph in its UTF-8 bytes, a run of one glyph in one pen once and then
    repeated where that is shorter; a run of blanks on one background at most one erase."""
    total = 0
    for run in runs:
        total += 1
        k = 0
        while k < len(run):
            end = k + 1
            while end < len(run) and run[end] == run[k]:
                end += 1
            n, (ch, (_, back, _)) = end - k, run[k]
            if ch == " ":
                cost = n
                if erases:
                    cost = min(cost, erase_length(n))
                if repeats:
                    cost = min(cost, 1 + repeat_length(n - 1) if n > 1 else 1)
            else:
                glyph = len(ch.encode("utf-8"))
                cost = glyph * n
                if repeats and n > 1:
                    cost = min(cost, glyph + repeat_length(n - 1))
            total += cost
            k = end
    return total


class MeasuredScreen(terminal_screen.Screen):
    """The terminal's screen, its bytes counted and its output split into frames at the
    synchronized-update brackets."""

    def __init__(self, erases=True, repeats=False):
        super().__init__()
        self.erases, self.repeats = erases, repeats
        self.strict = 0  # the strict bounds of every frame so far, in bytes
        self.now = 0.0  # when the bytes being fed came, in seconds from the start
        self.frames = []  # (time, bytes, changed cells, lower bound in bytes, first-reckoned bound)
        self.frame_start = None  # (offset, copy of the cells) inside a frame
        self.first_frame_begin = self.first_frame_end = self.first_visible = None

    def feed_at(self, data, now):
        self.now = now
        self.feed(data)

    def frame_begun(self, offset):
        self.frame_start = (offset, [row[:] for row in self.cells])
        if self.first_frame_begin is None:
            self.first_frame_begin = self.now

    def frame_ended(self, offset):
        if not self.frame_start:
            return
        start, before = self.frame_start
        self.frame_start = None
        self._frame_done(offset - start, before, self.now)
        if self.first_frame_end is None:
            self.first_frame_end = self.now

    @staticmethod
    def _looks(cell):
        """What a cell shows: a space, or a glyph in its background's colour, only that colour."""
        ch, (fore, back, blink) = cell
        if ch == " " or fore == back:
            return (" ", (None, back, False))
        return cell

    def _frame_done(self, size, before, now):
        glyphs, changed, fores, backs = 0, [], set(), set()
        runs = []  # the runs of changed cells along each row, for the strict bound
        for r in range(ROWS):
            blanks = 0  # a run of changed blanks of one background along the row
            run = None
            for c in range(COLUMNS + 1):
                cell = self._looks(self.cells[r][c]) if c < COLUMNS else None
                new = c < COLUMNS and cell != self._looks(before[r][c])
                if new:
                    if run is None:
                        run = []
                        runs.append(run)
                    run.append(cell)
                else:
                    run = None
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
        if changed:
            self.strict += strict_bound(runs, self.erases, self.repeats) + colours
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

    def __init__(self, argv, env, cwd, erases=True, repeats=False):
        self.screen = MeasuredScreen(erases, repeats)
        self.t0 = time.monotonic()
        pid, master, slave = program_line.start_in_pty(argv, cwd, env, ROWS, COLUMNS)
        os.close(slave)  # so that the program's end is the end of its output
        self.line = program_line.Line(master, pid,
                                      lambda data: self.screen.feed_at(data, self.now()))
        # The terminal answers where its cursor is, as a terminal does.
        self.screen.answer = lambda data: os.write(master, data)

    def now(self):
        return time.monotonic() - self.t0

    def last_output(self):
        return self.line.last_byte_at or self.t0

    def wait_for(self, condition, timeout, what):
        try:
            self.line.wait_until(timeout, condition, what)
        except program_line.TimedOut:
            raise SystemExit(f"drive.py: no {what} after {timeout} s; the screen:\n"
                             + self.screen.text())

    def wait_text(self, text, timeout=60):
        self.wait_for(lambda: self.screen.shows(text), timeout, repr(text))

    def wait_quiet(self, seconds, timeout=30):
        self.wait_for(lambda: time.monotonic() - self.last_output() >= seconds, timeout, "quiet")

    def send(self, data):
        os.write(self.line.fd, data)

    def cpu(self, seconds):
        # The screen is read meanwhile, so the program never waits on a full terminal.
        return cpu_share(self.line.pid, seconds, self.line.pump_for)

    def finish(self, timeout=30):
        end = time.monotonic() + timeout
        while self.line.open and time.monotonic() < end:
            self.line.pump(0.1)
        self.line.wait()
        os.close(self.line.fd)
        return self.line.exit_code

    def kill(self):
        os.kill(self.line.pid, signal.SIGTERM)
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
    # TERM as xterm says it (its entry has bce and rep), or as GNU screen says it (256 colours,
    # neither); the variables of a terminal or multiplexer around this one are not passed on.
    for name in ("TMUX", "STY", "COLORTERM", "XTERM_VERSION", "VTE_VERSION", "KONSOLE_VERSION",
                 "MLTERM", "KITTY_WINDOW_ID", "TERM_PROGRAM"):
        env.pop(name, None)
    if colours == "truecolor":
        env.update(TERM="xterm-256color", COLORTERM="truecolor", XTERM_VERSION="XTerm(379)")
    else:
        env["TERM"] = "screen-256color"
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
                run.line.pump_for(0.2)  # a lone Esc, not the start of a sequence
        else:
            run.send(keys[0].encode("utf-8"))
            keys = keys[1:]
        run.line.pump_for(0.02)


def whole_run(binary, sound, colours, keys_file, idle_seconds, folder=None):
    """A coder's whole application, with waits for a key at the prompt and at the menu; the
    form is written in `folder` (a folder of its own when none is given)."""
    result = {}
    with tempfile.TemporaryDirectory() as temporary:
        work = folder or temporary
        # The model erases and repeats as the terminal named does.
        xterm = colours == "truecolor"
        run = Run([binary] + sound_args(sound), environment(colours), work, xterm, xterm)
        run.wait_text("Press Enter")
        result["to_prompt_s"] = run.now()
        phases = {"intro": run.screen.total_bytes}
        run.line.pump_for(1)  # the prompt's own entrance is over
        if idle_seconds:
            result["cpu_prompt"] = run.cpu(idle_seconds)
        phases["prompt"] = run.screen.total_bytes
        enter_at, frames_before = run.now(), len(run.screen.frames)
        run.send(KEYS["Enter"])
        run.wait_text("APPLY AS CODER", 30)
        run.wait_quiet(0.5)
        result["prompt_to_menu_s"] = run.last_output() - run.t0 - enter_at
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
            run.line.pump_for(1)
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
        result["strict_bound"] = run.screen.strict
        result["max_rss_kib"] = run.line.usage.ru_maxrss
        result["cpu_seconds"] = run.line.usage.ru_utime + run.line.usage.ru_stime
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


def start_window(binary, sound, size, work):
    """The window program started in `work`, its window found (and given `size`, "720x540",
    at once when one is asked for): (process, window, the time it was started, the result so
    far)."""
    env = dict(os.environ, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")
    t0 = time.monotonic()
    proc = subprocess.Popen([binary] + sound_args(sound), env=env, cwd=work,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    window = find_window(20)
    result = {"to_window_ms": (time.monotonic() - t0) * 1000}
    if size:
        subprocess.run(["xdotool", "windowsize", "--sync", window] + size.split("x"),
                       check=True)
    result["size"] = window_size(window)
    return proc, window, t0, result


def window_fades(proc, window, t0, times, result, idle_seconds=0):
    """The intro's first second (a black screen, nothing changing but the cursor's colour),
    then its fades up to the prompt, the prompt's wait, and the fades from the prompt to the
    menu, each over the stretch the terminal program took for it."""
    result["cpu_first_second"] = cpu_share(proc.pid, max(0.2, 1 - (time.monotonic() - t0)))
    result["cpu_intro"] = cpu_share(proc.pid, times["to_prompt_s"] - (time.monotonic() - t0))
    time.sleep(max(0, times["to_prompt_s"] + 1.5 - (time.monotonic() - t0)))
    if idle_seconds:
        result["cpu_prompt"] = cpu_share(proc.pid, idle_seconds)
    subprocess.run(["xdotool", "key", "--window", window, "Return"], check=True)
    result["cpu_to_menu"] = cpu_share(proc.pid, times["prompt_to_menu_s"])


def window_waits(binary, sound, times, idle_seconds, size=None):
    """The window program at the prompt, on its way to the menu (the fades: whole pictures
    changing), at the menu and at the first question, each reached by the time it took in the
    terminal; at the size it opens at, or given `size` ("720x540") at once."""
    with tempfile.TemporaryDirectory() as work:
        proc, window, t0, result = start_window(binary, sound, size, work)
        window_fades(proc, window, t0, times, result, idle_seconds)
        time.sleep(1.5)
        result["cpu_menu"] = cpu_share(proc.pid, idle_seconds)
        subprocess.run(["xdotool", "key", "--window", window, "Return"], check=True)
        time.sleep(times["menu_to_question_s"] + 1.5)
        result["cpu_question"] = cpu_share(proc.pid, idle_seconds)
        # The process's own high-water mark: a child's ru_maxrss starts from this driver's
        # size at the fork.
        result["max_rss_kib"] = peak_kib(proc.pid)
        proc.send_signal(signal.SIGTERM)
        proc.wait(10)
    return result


def fade_runs(window_binary, terminal_binary, times, runs, sizes):
    """The fades' CPU of the window at each of `sizes` (None: the size it opens at) and of
    xterm showing the terminal program's, `runs` times over, one run of each in turn so that
    the machine's other work falls on all alike: {label: {figure: summary}}."""
    taken = {}

    def add(label, result):
        for figure, share in result.items():
            if figure.startswith("cpu_"):
                taken.setdefault(label, {}).setdefault(figure[4:], []).append(share["total"])

    for _ in range(runs):
        for size in sizes:
            with tempfile.TemporaryDirectory() as work:
                proc, window, t0, result = start_window(window_binary, False, size, work)
                window_fades(proc, window, t0, times, result)
                proc.send_signal(signal.SIGTERM)
                proc.wait(10)
            add(result["size"], result)
        if shutil.which("xterm"):
            add("xterm", xterm_fade(terminal_binary, times))
    return {label: {figure: summary(values) for figure, values in figures.items()}
            for label, figures in taken.items()}


def peak_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def xterm_fade(binary, times):
    """xterm's own CPU while it shows the terminal program's fades from the prompt to the menu,
    on the same display as the window's: what a terminal emulator pays for the same fade."""
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    with tempfile.TemporaryDirectory() as work:
        proc = subprocess.Popen(["xterm", "-geometry", "80x25", "-e", binary, "NOSOUND"], env=env,
                                cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            end = time.monotonic() + 20
            window = None
            while window is None and time.monotonic() < end:
                found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                        str(proc.pid)], capture_output=True, text=True)
                window = (found.stdout.split() or [None])[0]
                time.sleep(0.05)
            if window is None:
                raise SystemExit("drive.py: no xterm window")
            time.sleep(times["to_prompt_s"] + 1.5)
            # xterm takes no synthetic events: the key is typed through XTEST into its focus.
            subprocess.run(["xdotool", "windowfocus", "--sync", window, "key", "Return"],
                           check=True)
            return {"cpu_to_menu": cpu_share(proc.pid, times["prompt_to_menu_s"])}
        finally:
            proc.terminate()
            proc.wait(10)


def song_memory(tool):
    """hscrender's peak memory writing the intro song to WAV for 10 s and for 10 minutes."""
    result = {}
    with tempfile.TemporaryDirectory() as work:
        for label, seconds in (("10s", 10), ("600s", 600)):
            ticks = str(round(seconds * 1193182 / 65536))
            # Through GNU time, whose own small size is the floor of its child's ru_maxrss
            # (started from this driver, the floor would be the driver's size).
            done = subprocess.run(["/usr/bin/time", "-f", "%M", tool, "intro", "--ticks", ticks,
                                   "--wav", os.path.join(work, "song.wav")],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            if done.returncode != 0:
                raise SystemExit(f"drive.py: hscrender ended with {done.returncode}")
            result[label] = int(done.stderr.split()[-1])
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--terminal", required=True, help="the ravivozu binary")
    parser.add_argument("--window", help="the ravivozu-vga binary (needs DISPLAY)")
    parser.add_argument("--hscrender", help="the hscrender tool")
    parser.add_argument("--keys", required=True, help="a coder's answers (tests/data/forms)")
    parser.add_argument("--runs", type=int, default=7, help="starts timed for the first frame")
    parser.add_argument("--idle", type=float, default=5, help="seconds of each CPU reading")
    parser.add_argument("--fade-runs", type=int, default=5,
                        help="runs of the window's and xterm's fades, for their min and median")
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
        out["window"]["fades"] = fade_runs(args.window, args.terminal, times, args.fade_runs,
                                           (None, "720x540"))
        out["window"]["load"] = os.getloadavg()
    if args.hscrender and os.path.exists("/usr/bin/time"):
        out["song_memory"] = song_memory(os.path.abspath(args.hscrender))
    json.dump(out, sys.stdout, indent=1)


if __name__ == "__main__":
    main()
