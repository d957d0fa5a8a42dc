"""Runs the program in a pseudo-terminal of 80x25 that this test holds, acting out a script; for
the fault end-to-end scripts (see fault_pty in fault_lib.bash, which lists the script's lines).

  fault_pty.py <folder> <script>

The program runs in <folder>; what the run left is written beside it (see fault_lib.bash).
"""
import os
import re
import signal
import sys
import termios
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from program_line import Line, TimedOut, start_in_pty  # noqa: E402
from terminal_screen import Screen  # noqa: E402

folder, script = sys.argv[1], sys.argv[2]
out_dir = os.path.dirname(os.path.abspath(folder))
lines = [l.rstrip("\n") for l in open(script, encoding="utf-8") if l.strip()]
command = lines[0].split(" ", 1)[1].split()
detached = command[0] == "-detached"
if detached:
    command = command[1:]

screen = Screen()
pid, master, slave = start_in_pty(command, folder, controlling=not detached)
line = Line(master, pid, screen.feed)
lag = 0.0  # seconds from the end of the run until its last byte was read


def write(data):
    os.write(line.fd, data)
    line.pump_for(0.02)


def answer_all(handle, abbreviation):
    previous = ""
    for _ in range(60):
        line.wait_until(30, lambda: line.status is not None or
                        screen.row_text(22).strip() not in ("", previous), "the next question")
        if line.status is not None:
            return
        question = screen.row_text(22)
        if not re.search("[A-Za-z]", question):
            line.pump(0.1)
            continue
        if "handle." in question.lower():
            write(handle.encode())
        elif "abbreviation." in question.lower():
            write(abbreviation.encode())
        write(b"\r")
        previous = question.strip()
        end = time.monotonic() + 10
        while time.monotonic() < end and line.status is None and \
                screen.row_text(22).strip() == previous:
            line.pump(0.05)


def menu_highlighted():
    """The menu's first item on a colour of its own, not the picture's black."""
    return "APPLY AS CODER" in screen.row_text(25) and screen.back(24, 5) not in (None, (0, 0, 0))


def finish(code):
    with open(os.path.join(out_dir, "raw"), "wb") as f:
        f.write(line.raw)
    with open(os.path.join(out_dir, "screen"), "w", encoding="utf-8") as f:
        f.write(screen.text() + "\n")
    with open(os.path.join(out_dir, "history"), "w", encoding="utf-8") as f:
        f.write("".join(r + "\n" for r in screen.history + screen.text().split("\n")))
    with open(os.path.join(out_dir, "foreign"), "w") as f:
        f.write("".join(x + "\n" for x in screen.foreign))
    with open(os.path.join(out_dir, "modes"), "w") as f:
        try:
            lflag = termios.tcgetattr(slave)[3]
            f.write("%s %s\n" % ("icanon" if lflag & termios.ICANON else "-icanon",
                                 "echo" if lflag & termios.ECHO else "-echo"))
        except termios.error:
            f.write("hung up\n")
    with open(os.path.join(out_dir, "exit"), "w") as f:
        if line.status is None:
            f.write("RUNNING\n")
        elif os.WIFSIGNALED(line.status):
            f.write("SIGNAL=%d\n" % os.WTERMSIG(line.status))
        else:
            f.write("EXIT=%d\n" % os.WEXITSTATUS(line.status))
    with open(os.path.join(out_dir, "lag"), "w") as f:
        f.write("%.2f\n" % lag)
    line.kill()
    sys.exit(code)


def act(word, rest):
    global lag
    if word == "wait":
        seconds, _, text = rest.partition(" ")
        line.wait_until(float(seconds), lambda: screen.shows(text), repr(text))
    elif word == "menu":
        line.wait_until(float(rest), menu_highlighted, "the menu's highlight")
    elif word == "row":
        seconds, row, text = rest.split(" ", 2)
        line.wait_until(float(seconds), lambda: screen.shows(text, int(row)), repr(text))
    elif word == "send":
        write(eval(rest))
    elif word == "type":
        for ch in rest:
            write(ch.encode())
    elif word == "sleep":
        line.pump_for(float(rest))
    elif word == "signal":
        os.kill(pid, getattr(signal, "SIG" + rest))
    elif word == "hangup":
        line.hang_up()
    elif word == "resize":
        columns, rows = (int(x) for x in rest.split())
        termios.tcsetwinsize(line.fd, (rows, columns))
        screen.resize(rows, columns)
        os.kill(pid, signal.SIGWINCH)
    elif word == "answer":
        handle, _, abbreviation = rest.partition(" ")
        answer_all(handle, abbreviation)
    elif word == "slow":
        size, seconds = rest.split()
        line.slow(int(size) / float(seconds), int(size))
    elif word == "exit":
        line.wait_until(float(rest), lambda: line.status is not None, "the end of the run")
        # What the program wrote before it ended may still wait in the terminal's buffer.
        ended = time.monotonic()
        while time.monotonic() < ended + float(rest) and line.readable(0.3):
            line.pump(0.05)
        lag = time.monotonic() - ended
    else:
        sys.stderr.write("unknown script line: %s\n" % " ".join((word, rest)))
        finish(2)


try:
    for entry in lines[1:]:
        word, _, rest = entry.partition(" ")
        act(word, rest)
except TimedOut as what:
    sys.stderr.write("timed out waiting for %s; the screen:\n%s\n" % (what, screen.text()))
    finish(1)
finish(0)
