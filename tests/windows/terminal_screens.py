"""The Windows terminal host's screens against the Linux program's, through the one model of the
screen: the same keys into each, every frame read back. At the intro's prompt, the menu and the
first question, each frame the Windows host shows must be one the Linux program showed there
(the prompt's sweep and the answer field's cursor move on by themselves, so no one moment of
the two runs matches another), neither may write a sequence the model does not know, and
Ctrl+C ends both with 255.

  terminal_screens.py <linux ravivozu> <terminal_on_pipes.exe> <folder>

The Linux program runs in a pseudo-terminal of 80 x 25; the Windows host under wine on pipes
(terminal_on_pipes.cpp).
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from program_line import Line, TimedOut, start_in_pty  # noqa: E402
from terminal_screen import Screen  # noqa: E402


class FrameScreen(Screen):
    """Keeps the screen as each frame left it."""

    def __init__(self):
        super().__init__()
        self.frames = []

    def frame_ended(self, offset):
        self.frames.append(self.snapshot())

    def snapshot(self):
        # A blank's foreground cannot be seen: a blank drawn and one erased are the same cell.
        return tuple(tuple((c, (None, p[1], False)) if c == " " else (c, p) for c, p in row)
                     for row in self.cells)


def text_of(snapshot):
    return "\n".join("".join(c for c, _ in row).rstrip() for row in snapshot)


def row_of(snapshot, n):
    return "".join(c for c, _ in snapshot[n - 1])


# The moments compared, each known by what its screen shows, and the key that leaves it.
MOMENTS = (
    ("the intro's prompt", lambda f: "PRESS ENTER" in text_of(f).upper(), b"\r"),
    ("the menu", lambda f: "APPLY AS CODER" in row_of(f, 25) and
     f[24][5][1][1] not in (None, (0, 0, 0)), b"\r"),
    ("the first question", lambda f: re.search("[A-Za-z]", row_of(f, 22)), b"\x03"),
)


def drive(name, line, screen, type_keys, span):
    """The frames of each moment of one run, seen over `span` seconds once it has come; the
    prompt's sweep and the answer field's cursor move on by themselves."""
    seen = []
    for moment, shows, key in MOMENTS:
        start = max(len(screen.frames) - 1, 0)
        try:
            line.wait_until(90, lambda: screen.frames[start:] and shows(screen.frames[-1]),
                            moment)
        except TimedOut:
            sys.exit("FAIL: %s: no %s; the screen:\n%s" % (name, moment, screen.text()))
        line.pump_for(span)
        seen.append([f for f in screen.frames[start:] if shows(f)])
        type_keys(key)
    if line.wait_for_end(30) is None:
        line.kill()
        sys.exit("FAIL: %s: Ctrl+C did not end the run" % name)
    if line.exit_code != 255:
        sys.exit("FAIL: %s: Ctrl+C ended the run with %s, not 255" % (name, line.exit_code))
    if screen.foreign:
        sys.exit("FAIL: %s wrote what the model does not know: %s" % (name, screen.foreign[:5]))
    return seen


def linux_run(program, folder):
    env = {"PATH": "/usr/bin:/bin", "HOME": folder, "TERM": "xterm-256color",
           "COLORTERM": "truecolor", "LC_ALL": "C.UTF-8"}
    # A sanitizer build's settings (the test command's).
    env.update({k: v for k, v in os.environ.items() if k.endswith("SAN_OPTIONS")})
    pid, master, slave = start_in_pty([program, "NOSOUND"], folder, env=env)
    os.close(slave)
    screen = FrameScreen()
    line = Line(master, pid, screen.feed)
    return drive("Linux", line, screen, lambda keys: os.write(master, keys), 6)


def windows_run(exe, folder):
    wine = subprocess.Popen(["wine", exe, "NOSOUND"], cwd=folder, stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    screen = FrameScreen()
    line = Line(wine.stdout.fileno(), wine.pid, screen.feed)

    def type_keys(keys):
        wine.stdin.write(keys)
        wine.stdin.flush()

    return drive("Windows", line, screen, type_keys, 2)


def main():
    program, exe, folder = sys.argv[1:4]
    for side in ("linux", "windows"):
        os.makedirs(os.path.join(folder, side), exist_ok=True)
    linux = linux_run(program, os.path.join(folder, "linux"))
    windows = windows_run(exe, os.path.join(folder, "windows"))
    for (moment, _, _), want, got in zip(MOMENTS, linux, windows):
        seen = set(want)
        unseen = [frame for frame in got if frame not in seen]
        if unseen:
            sys.exit("FAIL: at %s, %d of the Windows host's %d frames are none of the Linux"
                     " run's %d there; the first:\n%s" % (moment, len(unseen), len(got),
                                                          len(seen), text_of(unseen[0])))
        print("%s: the Windows host's %d frames are among the Linux run's %d" %
              (moment, len(got), len(seen)))


main()
