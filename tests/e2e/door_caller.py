"""A caller of a door, for the door end-to-end scripts: starts the program as a board would
(a pseudo-terminal with TERM=ansi-bbs, or a telnet socket named by a DOOR32.SYS), reads what it
sends as an ANSI-BBS client does (the caller's screen of tests/support/bbs_screen.py: code page
437, CTerm's extensions), optionally at the pace of a slow line, types a candidate's keys, and
writes a summary as JSON.

  door_caller.py <pty|socket|pipes|board> <folder> <binary> [options]

  pipes: standard input and output are pipes, as a stdio door of a Windows board has them;
  board: --board BOARD (tests/windows/door_board.cpp) connects to the caller and starts the
  binary (a Windows path) as a Win32 door on its socket, named by a DOOR32.SYS
    --keys FILE      the candidate's answers (tests/data/forms/*.keys); without: no form
    --noise          telnet negotiation, window sizes and split commands between the keys
    --rate N         the line carries N bytes a second
    --hangup PHASE   hangs up at: intro, menu, question3, exit, exit-key (a key at the exit
                     picture, then the hang-up)
    --emulation N    DOOR32.SYS line 10 (default 1, ANSI)
    --skip           Esc at the menu: no questions, straight to the exit
    --cterm          answers the device-attributes request and the font-state request as
                     SyncTERM does (fonts from slot 46 on), and takes CTerm's extensions
    --cterm-old      the same for a CTerm without the font-state report (fonts from 43 on)
    --leave-key      presses a key once the run has ended and holds its last picture
    --credits-key    presses a key as soon as the credits show, while the run still writes them
    --door32 TEXT    pty: a DOOR32.SYS whose first lines are TEXT's words, named on the command
                     line; with TEXT DOOR.SYS, a DOOR.SYS
    --term VALUE     pty: TERM as the board sets it (default ansi-bbs)
    --draw-rate N    takes what comes at once (its socket never fills) but draws N bytes a
                     second, answering position requests only once it has drawn up to them
    --backlog N      with --draw-rate: N bytes of a board's screens still to draw in front of
                     the door's first bytes (the summary's "behind" counts the door's alone)
    --menu-right     presses Right at the menu and notes when its highlight has moved
    --no-answers     never answers a position request
    --poke S         presses Space S seconds after the start, as a caller does at a screen that
                     shows nothing more (the intro drops it)
    --line-mode      a terminal in line mode (nc in a shell's terminal): its answers and keys
                     go only with Enter, a bare LF; with --poke, the poke is an Enter
    --utf8           a terminal that takes UTF-8 (and types it)
    --term-at-menu   the board ends the door with SIGTERM at the menu
    --silent PHASE   goes silent at: menu, question3 (after the third answer), keeping the line
                     open, and waits for the door to end by itself
    --minutes-left N the caller's time left on the board (default 60): DOOR32.SYS line 9, or
                     DOOR.SYS lines 18 and 19
    --crlf-board     the board between the door and the caller turns every LF the door sends
                     into CR LF, as boards that pass a door's output through their own
                     terminal do
    --pages          notes the caller's screen (characters and backgrounds) at each check
                     (the prompt, the menu, each question) once drawn, cells that move in the
                     0.7 s after read "?", and the one left at the end (the credits), in "pages"
    --socket-as-stderr  socket: the caller's socket is the door's standard error, handle 2
    --board BOARD    board: the board's program, and how it is started (a command line)
    --nonblocking    board: the board's socket is non-blocking
    --out FILE       the summary
"""
import argparse, json, os, re, socket, subprocess, sys, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from bbs_screen import BbsScreen  # noqa: E402
from program_line import Line, TimedOut, start_in_pty  # noqa: E402

p = argparse.ArgumentParser()
p.add_argument("mode")
p.add_argument("folder")
p.add_argument("binary")
p.add_argument("--keys")
p.add_argument("--noise", action="store_true")
p.add_argument("--rate", type=float)
p.add_argument("--hangup")
p.add_argument("--emulation", default="1")
p.add_argument("--skip", action="store_true")
p.add_argument("--cterm", action="store_true")
p.add_argument("--cterm-old", action="store_true")
p.add_argument("--leave-key", action="store_true")
p.add_argument("--credits-key", action="store_true")
p.add_argument("--door32")
p.add_argument("--term", default="ansi-bbs")
p.add_argument("--draw-rate", type=float)
p.add_argument("--backlog", type=int, default=0)
p.add_argument("--menu-right", action="store_true")
p.add_argument("--no-answers", action="store_true")
p.add_argument("--poke", type=float)
p.add_argument("--line-mode", action="store_true")
p.add_argument("--utf8", action="store_true")
p.add_argument("--term-at-menu", action="store_true")
p.add_argument("--silent")
p.add_argument("--minutes-left", default="60")
p.add_argument("--crlf-board", action="store_true")
p.add_argument("--pages", action="store_true")
p.add_argument("--socket-as-stderr", action="store_true")
p.add_argument("--board")
p.add_argument("--nonblocking", action="store_true")
p.add_argument("--out", required=True)
p.add_argument("args", nargs="*")
a = p.parse_args()
if a.mode != "board":
    a.binary = os.path.abspath(a.binary)
telnet_line = a.mode in ("socket", "board")
a.cterm = a.cterm or a.cterm_old

IAC, SB, SE, WILL, WONT, DO, DONT = 0xFF, 0xFA, 0xF0, 0xFB, 0xFC, 0xFD, 0xFE
env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
# A board's DISPLAY is the server's: the door must not open a window there.
env["DISPLAY"] = ":93"

write_fd = None  # where the keys go, when not on the line that is read
if a.mode in ("pty", "pipes"):
    env["TERM"] = a.term
    drop = []
    if a.door32 == "DOOR.SYS":
        drop = ["DOOR.SYS"]
        # Lines 18 and 19 the time left, line 20 the graphics field (GR: ANSI).
        lines = ["COM0:", "38400", "8", "1", "38400", "Y", "N", "Y", "Y", "John O'Brien",
                 "Town", "555", "555", "pw", "100", "1", "01/01/27",
                 str(int(float(a.minutes_left) * 60)), str(int(float(a.minutes_left))), "GR",
                 "24", "Y"]
    elif a.door32:
        drop = ["DOOR32.SYS"]
        lines = a.door32.split() + ["38400", "TestBBS 1.0", "7", "John", "jo", "100",
                                    a.minutes_left, a.emulation, "1"]
    if drop:
        with open(os.path.join(a.folder, drop[0]), "w") as f:
            f.write("".join(l + "\r\n" for l in lines))
    if a.mode == "pipes":
        proc = subprocess.Popen([a.binary] + drop + a.args, cwd=a.folder, env=env,
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        fd, write_fd, pid = proc.stdout.fileno(), proc.stdin.fileno(), proc.pid
    else:
        # What boards often report: 24 rows. A door draws 80x25 whatever it is told.
        pid, fd, slave = start_in_pty([a.binary] + drop + a.args, a.folder, env, rows=24)
        os.close(slave)
        proc = None
elif a.mode == "board":
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    listener.settimeout(120)
    board = a.board.split() + (["--nonblocking"] if a.nonblocking else [])
    board += [str(listener.getsockname()[1])]
    proc = subprocess.Popen(board + [a.binary] + a.args, cwd=a.folder, env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    conn, _ = listener.accept()
    listener.close()
    fd, pid = conn.fileno(), proc.pid
else:
    env["TERM"] = "xterm-256color"  # the board's own, which the drop file overrides
    ours, theirs = socket.socketpair()
    handle = 2 if a.socket_as_stderr else theirs.fileno()
    with open(os.path.join(a.folder, "door32.sys"), "wb") as f:
        f.write(("2\r\n%d\r\n38400\r\nTestBBS 1.0\r\n7\r\nJohn O'Brien\r\nsilent\r\n100\r\n"
                 "%s\r\n%s\r\n1\r\n" % (handle, a.minutes_left, a.emulation)).encode())
    proc = subprocess.Popen([a.binary, "door32.sys"] + a.args, cwd=a.folder, env=env,
                            pass_fds=[theirs.fileno()], stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE,
                            stderr=theirs.fileno() if a.socket_as_stderr else subprocess.PIPE)
    theirs.close()
    fd, pid = ours.fileno(), proc.pid

held = bytearray()  # with --line-mode: what the terminal holds until the line's end


def answer(data):
    if a.line_mode:
        held.extend(data)
    else:
        send(data)


screen = BbsScreen(answer, cterm=a.cterm, cterm_old=a.cterm_old, utf8=a.utf8,
                   answering=lambda: not a.no_answers and line.open,
                   given_back=lambda: mark("given back"))
negotiation = []
telnet_state = None
started = time.monotonic()
menu_screen = None  # the caller's screen once the menu is up
menu_own = None  # cells of the menu left in the client's own background
marks = {}  # seconds from the start: what the caller saw and did when
pages = []  # with --pages: [check, characters, backgrounds] at each check
undrawn = bytearray()  # with --draw-rate: taken from the line, not drawn yet


def board_screens(n):
    """A board's own screens, as many bytes of them as asked for: coloured lines of text."""
    out = bytearray()
    while len(out) < n:
        r = len(out) // 90 % 24
        out += b"\x1b[%d;1H\x1b[0;%d;44m" % (r + 1, 31 + r % 7) + b"Welcome to the board! " * 3
    return out


undrawn += board_screens(a.backlog)
backlog = [len(undrawn)]  # of it, the board's bytes not drawn yet
# A client that draws slowly is given the time to draw the board's screens and a few of the
# door's frames more at each wait.
slack = (backlog[0] + 20000) / a.draw_rate if a.draw_rate else 0
# One that never answers is waited for as a client that may be drawing a board's screens.
slack += 110 if a.no_answers else 0
behind = {"most": 0, "at_prompt": None}


agreed = set()


def answer_telnet(verb, option):
    """A telnet client's answers, as SyncTERM gives them: echo and no go-ahead agreed once, any
    other option it is asked to do refused each time."""
    if a.mode != "socket" or a.no_answers or a.line_mode:
        return
    if (verb, option) in ((WILL, 1), (WILL, 3), (DO, 3)):
        if (verb, option) not in agreed:
            agreed.add((verb, option))
            os.write(fd, bytes([IAC, DO if verb == WILL else WILL, option]))
    elif verb == DO:
        os.write(fd, bytes([IAC, WONT, option]))


def telnet(chunk):
    """The server's telnet commands out of the data; FF FF is one FFh."""
    global telnet_state
    if not telnet_line and not a.noise:
        return chunk
    out = bytearray()
    for b in chunk:
        if telnet_state is None:
            if b == IAC:
                telnet_state = "iac"
            else:
                out.append(b)
        elif telnet_state == "iac":
            if b == IAC:
                out.append(b)
                telnet_state = None
            elif b in (WILL, WONT, DO, DONT):
                telnet_state = b
            else:
                telnet_state = None
        else:
            negotiation.append({WILL: "WILL", WONT: "WONT", DO: "DO", DONT: "DONT"}[telnet_state]
                               + " %d" % b)
            answer_telnet(telnet_state, b)
            telnet_state = None
    return bytes(out)


def shown():
    return screen.shown()


# While the program's font is loaded, a plain client is sent its lettering: small letters come
# as capitals. Text is looked for as it reads in either font.
def reads(text, where):
    return text in where or text.upper() in where


def finish(code):
    if code != 0 and line.status is None:
        # The run did not go as scripted: the door is ended rather than left waiting for keys.
        os.kill(pid, 15)
    line.wait_for_end(20)
    # What is still on the line after the end.
    quiet = time.monotonic() + (3 if a.rate else 0.5)
    while line.open and time.monotonic() < quiet:
        if line.pump(0.05):
            quiet = time.monotonic() + 0.5
    while undrawn and time.monotonic() < quiet + 60:
        line.pump(0.05)
    if a.pages and code == 0:
        # The credits are written a line at a time: their page is the one left at the end.
        pages.append(["end"] + drawn())
    err = proc.stderr.read().decode("latin-1") if proc and proc.stderr else ""
    out = proc.stdout.read().decode("latin-1") if proc else ""
    with open(a.out + ".raw", "wb") as f:
        f.write(line.raw)
    ended_at, last_byte_at = line.ended_at, line.last_byte_at
    json.dump({"exit": line.exit_code, "ok": code == 0,
               "seconds": (ended_at or time.monotonic()) - started,
               "lag": (last_byte_at - ended_at) if last_byte_at and ended_at else None,
               "bytes": len(line.raw), "marks": marks, "questions": screen.questions,
               "largest_frame": max(len(f) for f in bytes(line.raw).split(b"\x1b[6n")),
               "behind": behind,
               "cterm": dict(screen.cterm, changed=sorted(screen.cterm["changed"]),
                             uploaded=sorted(screen.cterm["uploaded"]),
                             selected=sorted(screen.cterm["selected"])),
               "foreign": screen.foreign[:20], "scrolled": screen.scrolled,
               "negotiation": negotiation, "screen": shown(), "menu": menu_screen,
               "menu_own": menu_own, "pages": pages,
               "screen_at_leave": screen.at_leave, "stderr": err, "stdout": out},
              open(a.out, "w"), indent=1)
    sys.exit(code)


noise_turn = 0


def send(data):
    if telnet_line:
        data = data.replace(b"\xff", b"\xff\xff")
    os.write(fd if write_fd is None else write_fd, data)


def noise():
    """What a client sends unasked: telnet negotiation, a window size, a command cut in two,
    sequences that are no keys."""
    global noise_turn
    if not a.noise:
        return
    pieces = [bytes([IAC, DO, 3]), bytes([IAC, WILL, 31]), bytes([IAC, SB, 31, 0, 80, 0, 24, IAC, SE]),
              bytes([IAC, 0xF1]), bytes([IAC, SB, 31, 0, 0xFF, 0xFF, 0, 25, IAC, SE]),
              bytes([IAC, WILL, 24]), bytes([IAC, DO, 1]),
              # What a client may send that is no key: a report, a title, a device string.
              b"\x1b[?1;2c", b"\x1b]0;\x9b2J\x07", b"\x1bPq\x1b[2J\x1b\\", b"\x1b[2J"]
    piece = pieces[noise_turn % len(pieces)]
    noise_turn += 1
    cut = len(piece) // 2
    os.write(fd, piece[:cut])
    time.sleep(0.01)
    os.write(fd, piece[cut:])


def enter():
    global noise_turn
    if a.line_mode:
        send(bytes(held) + b"\n")
        held.clear()
        return
    # Clients end a line with CR NUL or CR LF.
    if a.noise:
        send([b"\r\x00", b"\r\n"][noise_turn % 2])
        noise_turn += 1
    else:
        send(b"\r")


def type_text(text):
    for i, ch in enumerate(text):
        send(ch.encode("utf-8" if a.utf8 else "cp437"))
        if i == len(text) // 2:
            noise()
        line.pump(0.01)


def hangup_here(phase):
    if a.hangup != phase:
        return
    hung = time.monotonic()
    line.hang_up()
    line.wait_for_end(5)
    json.dump({"exit": line.exit_code, "after": (line.ended_at or time.monotonic()) - hung},
              open(a.out, "w"))
    sys.exit(0)


def silent_here(phase):
    """Nothing more from the caller, the line kept open: the door must end by itself."""
    if a.silent != phase:
        return
    mark("silent")
    line.wait_for_end(600)
    finish(0)


def mark(what):
    marks[what] = time.monotonic() - started


def drawn(moving=()):
    """The caller's screen as [characters, backgrounds], a cell in `moving` read as "?"."""
    rows = [("".join("?" if (r, c) in moving else ch for c, ch in enumerate(cells)),
             "".join("?" if (r, c) in moving else "%x" % b if b >= 0 else "-"
                     for c, b in enumerate(backs)))
            for r, (cells, backs) in enumerate(zip(screen.cells, screen.backs))]
    return ["\n".join(r[0] for r in rows), "\n".join(r[1] for r in rows)]


def page(what):
    """With --pages: the caller's screen at a check, once the door has drawn what it had to; a
    cell that moves in the 0.7 s after (the form's spinner, the intro's prompt) reads "?"."""
    if not a.pages:
        return
    # The frame that met the check is drawn whole first, so its cells do not count as moving.
    line.pump_for(0.3)
    while undrawn and line.open:
        line.pump(0.05)
    before = drawn()
    moving = set()
    until = time.monotonic() + 0.7
    while time.monotonic() < until:
        line.pump(0.05)
        now = drawn()
        if now != before:
            for r, rows in enumerate(zip(*(s.split("\n") for s in before + now))):
                moving.update((r, c) for c in range(len(rows[0]))
                              if (rows[0][c], rows[1][c]) != (rows[2][c], rows[3][c]))
            before = now
    pages.append([what] + drawn(moving))


# The menu's own items cover the picture's lettering of them, which may read the same: the menu
# takes keys once its highlight (white on blue) is on the first.
def menu_ready():
    at = screen.row(25).find("APPLY AS CODER")
    return at >= 0 and screen.backs[24][at] == 4


def call():
    """The caller's part: from the intro's prompt to the credits."""
    global menu_screen, menu_own
    if a.poke is not None:
        line.pump_for(a.poke)
        mark("poke")
        enter() if a.line_mode else send(b" ")
    line.wait_until(60 + slack, lambda: reads("Press Enter", shown()) or line.status is not None,
                    "the intro's prompt")
    if line.status is not None:
        finish(0)
    mark("prompt")
    behind["at_prompt"] = len(undrawn) - backlog[0]
    page("prompt")
    hangup_here("intro")
    enter()
    line.wait_until(30 + slack, menu_ready, "the menu")
    mark("menu")
    menu_screen = shown()
    menu_own = sum(b < 0 for r in screen.backs for b in r)
    page("menu")
    if a.menu_right:
        # The highlight leaves the first item once the client has drawn the door's answer.
        time.sleep(0.5)
        mark("right")
        send(b"\x1b[C")
        line.wait_until(120, lambda: not menu_ready(), "the highlight to move")
        mark("right shown")
    hangup_here("menu")
    silent_here("menu")
    if a.term_at_menu:
        os.kill(pid, 15)
        finish(0)
    time.sleep(0.5)
    if a.skip:
        send(b"\x1b")
    else:
        enter()
    mark("chosen")
    answered = 0
    if a.keys:
        for entry in open(a.keys, encoding="utf-8"):
            entry = entry.rstrip("\n")
            if not entry or entry.startswith("#"):
                continue
            question, keys = entry.split("\t")
            line.wait_until(30 + slack, lambda: reads(question, screen.row(22)), question)
            page(question)
            if answered == 3:
                hangup_here("question3")
                silent_here("question3")
            for token in re.findall(r"\{[A-Za-z]+\}|[^{]+", keys):
                if token == "{Enter}":
                    enter()
                elif token == "{Esc}":
                    send(b"\x1b")
                    time.sleep(0.3)
                elif token == "{BS}":
                    send(b"\x7f")
                elif token == "{Left}":
                    send(b"\x1b[D")
                else:
                    type_text(token)
            answered += 1
    if a.hangup == "exit-key":
        # A key during the exit picture, which the program does not read, then the hang-up.
        line.pump_for(1)
        send(b"x")
        line.pump_for(0.2)
        hangup_here("exit-key")
    line.wait_until(60 + slack, lambda: reads("Quitting ya' back to DOS", shown()), "the credits")
    mark("credits")
    if a.credits_key:
        send(b" ")
    hangup_here("exit")
    if a.leave_key:
        # Past the credits' own time, while the last picture is held.
        line.pump_for(3)
        mark("key")
        send(b" ")


class DrawingLine(Line):
    """A client that takes all that comes at once and draws it at its own pace."""

    draw_budget, draw_at = 0.0, time.monotonic()

    def pump(self, timeout):
        came = super().pump(0 if undrawn else timeout)
        behind["most"] = max(behind["most"], len(undrawn) - backlog[0])
        now = time.monotonic()
        self.draw_budget = min(a.draw_rate * 0.05,
                               self.draw_budget + (now - self.draw_at) * a.draw_rate)
        self.draw_at = now
        n = min(int(self.draw_budget), len(undrawn))
        if n > 0:
            piece = bytes(undrawn[:n])
            del undrawn[:n]
            backlog[0] = max(0, backlog[0] - n)
            self.draw_budget -= n
            screen.feed(piece)
        elif undrawn:
            time.sleep(min(timeout, 0.01))
        return came




def from_board(chunk):
    """What the board passes on of the door's bytes."""
    return chunk.replace(b"\n", b"\r\n") if a.crlf_board else chunk


if a.draw_rate:
    line = DrawingLine(fd, pid, lambda chunk: undrawn.extend(telnet(from_board(chunk))))
else:
    line = Line(fd, pid, lambda chunk: screen.feed(telnet(from_board(chunk))))
if a.rate:
    line.slow(a.rate, a.rate * 0.05)
if write_fd is not None:
    # A hang-up on pipes: the door's input ends, and its output has no reader.
    read_hang_up = line.hang_up
    def hang_up_both():
        os.close(write_fd)
        read_hang_up()
    line.hang_up = hang_up_both
try:
    call()
except TimedOut as what:
    sys.stderr.write("timed out waiting for %s; the screen:\n%s\n" % (what, shown()))
    finish(1)
finish(0)
