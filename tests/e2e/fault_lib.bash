# Shared by the fault end-to-end scripts (sourced; named .bash so it is not run as a test): runs
# of the real program under conditions a candidate's machine may put it in, in a terminal the
# test holds and reads byte for byte. Needs terminal_lib.bash sourced first (for `fail`).
export LC_ALL=C.UTF-8

# Root may write anywhere, so where a test needs a refusal of the file system the program runs
# as nobody.
if [ "$(id -u)" = 0 ]; then
    fault_as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
    fault_as_user=()
fi

# A scratch folder in $work, removed at the end unless KEEP_FAULT_TEST is set (to look at the
# output of a failed run: raw, screen, history, foreign, exit, modes).
fault_scratch() {
    work=$(mktemp -d)
    trap '[ -n "${KEEP_FAULT_TEST:-}" ] && echo "kept: $work" >&2 || rm -rf "$work"' EXIT
}

# fault_wrapper <file> <shell set-up> <command...>: a script that runs the set-up in the
# scratch folder, then the command in its place.
fault_wrapper() {
    local file=$1 setup=$2
    shift 2
    {
        printf '#!/bin/bash\n%s || exit 99\nexec' "$setup"
        printf ' %q' "$@"
        printf '\n'
    } >"$file"
    chmod 755 "$file"
}

# The file is the first bytes of the expected one: nothing but what was confirmed, in order.
fault_is_prefix() {  # fault_is_prefix <file> <expected>
    local size
    size=$(stat -c %s "$1") || return 1
    [ "$size" -gt 0 ] && cmp -s -n "$size" "$1" "$2"
}

# fault_pty <folder> <script> [env...]: runs the program in a pseudo-terminal of 80x25 that this
# test holds, in <folder>, acting out <script> (see the python below); every byte the program
# writes goes to <folder>/../raw, the screen as drawn to ../screen, the exit to ../exit (EXIT=n
# or SIGNAL=n), the terminal's modes after the run to ../modes, the rows scrolled off and the
# screen to ../history, how long the last bytes took after the end to ../lag, and every byte
# that is no sequence the program's own host writes to ../foreign.
fault_pty() {
    local folder=$1 script=$2
    shift 2
    env "$@" python3 -c "$fault_pty_py" "$folder" "$script"
}

# Script lines, one action each:
#   wait <seconds> <text>   until the screen shows the text
#   row <seconds> <n> <text> until row n (from 1) shows the text
#   (letters in either case: the page is lettered as its font draws it, in capitals while the
#   program's own font is loaded)
#   send <python bytes>     writes them as the terminal would, e.g. send b'\x1b[A'
#   type <text>             the text as UTF-8, a character at a time
#   sleep <seconds>
#   signal <name>           to the program
#   resize <columns> <rows> the terminal's new size, with SIGWINCH
#   hangup                  the terminal goes away (its master side is closed)
#   answer <handle> <abbreviation>  every question answered, the rest empty, until the end
#   menu <seconds>          until the menu's highlight is drawn (its first item on a colour
#                           of its own, not the picture's black)
#   run [-detached] <command>  /path/to/the/program and its arguments (first line)
#   exit <seconds>          waits that long for the end (last line)
#   slow <bytes> <seconds>  from here on the terminal takes that many bytes at each interval
fault_pty_py=$(
    cat <<'PYTHON'
import fcntl, os, pty, re, select, signal, struct, sys, termios, time

folder, script = sys.argv[1], sys.argv[2]
out_dir = os.path.dirname(os.path.abspath(folder))
lines = [l.rstrip("\n") for l in open(script, encoding="utf-8") if l.strip()]
command = lines[0].split(" ", 1)[1].split()
# "-detached": the terminal is not the program's controlling one (as for a door program that
# is handed a line), so its hang-up sends no SIGHUP and shows only as the end of the input.
detached = command[0] == "-detached"
if detached:
    command = command[1:]

master, slave = pty.openpty()
fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
pid = os.fork()
if pid == 0:
    os.setsid()
    if not detached:
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
    for fd in (0, 1, 2):
        os.dup2(slave, fd)
    os.closerange(3, 256)
    # Python ignores these for itself; the program must find them as a shell leaves them.
    for sig in (signal.SIGPIPE, signal.SIGXFSZ):
        signal.signal(sig, signal.SIG_DFL)
    os.chdir(folder)
    os.execvp(command[0], command)

raw = bytearray()
status = None
lag = 0.0  # seconds from the end of the run until its last byte was read
rate = None  # (bytes, seconds) of a slow terminal
rows, cols = 25, 80
screen = [[" "] * 80 for _ in range(25)]
history = []  # rows scrolled off the top
saved = []  # the shell's screen and cursor while the run has its own
cursor = [0, 0]
foreign = []
pending = b""

# The host's own sequences: modes it sets and resets, SGR, cursor moves, erases, clears, the
# request for a larger window, the window title set and given back.
OWN = re.compile(rb"\x1b(?:\[(\?(?:1049|7|25|2004|2026)[hl]|[0-9;]*m|[0-9]*(?:;[0-9]+)?H|[0-9]*[ABCDGX]|2J"
                 rb"|8;[0-9]+;[0-9]+t|2[23];0t)|\]0;RAVIVOZU\x1b\\)")


# The background colour each cell was drawn or erased in (the SGR's words for it, None for
# the terminal's own), and the pen's.
backs = [[None] * 80 for _ in range(25)]
pen_back = [None]


def set_pen(params):
    words = params.split(b";") if params else [b"0"]
    i = 0
    while i < len(words):
        w = words[i]
        if w in (b"", b"0", b"49"):
            pen_back[0] = None
        elif w in (b"38", b"48"):
            length = 3 if words[i + 1 : i + 2] == [b"5"] else 5
            if w == b"48":
                pen_back[0] = b";".join(words[i + 1 : i + length])
            i += length - 1
        i += 1


def draw(text):
    for ch in text:
        o = ord(ch)
        if 0x80 <= o <= 0x9F or o == 0x7F:
            foreign.append("C1 U+%04X" % o)
            continue
        r, c = cursor
        if r < rows and c < cols and r < 25 and c < 80:
            screen[r][c] = ch
            backs[r][c] = pen_back[0]
        if c < cols - 1:
            cursor[1] += 1


def interpret(data):
    """Draws the bytes on the screen; what the host never writes goes to `foreign`."""
    global pending
    data = pending + data
    i, n = 0, len(data)
    while i < n:
        b = data[i]
        if b == 0x1B:
            m = OWN.match(data, i)
            if m is None:
                if n - i < 64 and re.fullmatch(rb"\x1b(\[[?0-9;]*|\][0-9;A-Z]*\x1b?)?", data[i:]):
                    break  # cut between reads
                foreign.append("ESC %r" % bytes(data[i : i + 12]))
                i += 1
                continue
            body = m.group(1) or b""
            if body.endswith(b"m"):
                set_pen(body[:-1])
            if body.endswith(b"H"):
                parts = body[:-1].split(b";")
                cursor[0] = int(parts[0] or 1) - 1
                cursor[1] = int(parts[1]) - 1 if len(parts) > 1 else 0
            elif body[-1:] in (b"A", b"B", b"C", b"D", b"G", b"X"):
                count, final = int(body[:-1] or 1), body[-1:]
                if final == b"A":
                    cursor[0] = max(cursor[0] - count, 0)
                elif final == b"B":
                    cursor[0] = min(cursor[0] + count, rows - 1)
                elif final == b"C":
                    cursor[1] = min(cursor[1] + count, cols - 1)
                elif final == b"D":
                    cursor[1] = max(cursor[1] - count, 0)
                elif final == b"G":
                    cursor[1] = min(count, cols) - 1
                elif cursor[0] < 25:
                    row = screen[cursor[0]]
                    row[cursor[1] : min(cursor[1] + count, 80)] = [" "] * (min(cursor[1] + count, 80) - cursor[1])
                    backs[cursor[0]][cursor[1] : min(cursor[1] + count, 80)] = \
                        [pen_back[0]] * (min(cursor[1] + count, 80) - cursor[1])
            elif body == b"2J":
                for row in screen:
                    row[:] = [" "] * 80
                for row in backs:
                    row[:] = [pen_back[0]] * 80
            elif body in (b"?1049h", b"?1049l"):
                # The run's own screen, and the shell's back as it was after it.
                keep = [row[:] for row in screen], cursor[:]
                if saved:
                    screen[:], cursor[:] = saved.pop()
                else:
                    for row in screen:
                        row[:] = [" "] * 80
                if body == b"?1049h":
                    saved.append(keep)
            i = m.end()
        elif b == 0x0D:
            cursor[1] = 0
            i += 1
        elif b == 0x0A:
            cursor[0] += 1
            if cursor[0] >= rows:
                history.append("".join(screen.pop(0)).rstrip())
                screen.append([" "] * 80)
                cursor[0] = rows - 1
            i += 1
        elif b == 0x07:
            i += 1
        elif b == 0x08:
            cursor[1] = max(cursor[1] - 1, 0)
            i += 1
        elif b < 0x20 or b == 0x7F:
            foreign.append("control %02X" % b)
            i += 1
        elif b < 0x80:
            draw(chr(b))
            i += 1
        else:
            length = 2 if 0xC2 <= b <= 0xDF else 3 if 0xE0 <= b <= 0xEF else 4 if 0xF0 <= b <= 0xF4 else 0
            if length == 0:
                foreign.append("byte %02X" % b)
                i += 1
                continue
            if n - i < length:
                break
            try:
                draw(data[i : i + length].decode("utf-8"))
            except UnicodeDecodeError:
                foreign.append("bad UTF-8 %r" % bytes(data[i : i + length]))
            i += length
    pending = data[i:]


def pump(timeout):
    """Reads what the program wrote (at the terminal's pace) and notes its end."""
    global status
    ready, _, _ = select.select([master] if master is not None else [], [], [], timeout)
    if ready:
        try:
            chunk = os.read(master, rate[0] if rate else 65536)
        except OSError:
            chunk = b""
        raw.extend(chunk)
        interpret(chunk)
        if rate:
            time.sleep(rate[1])
    if status is None:
        done, st = os.waitpid(pid, os.WNOHANG)
        if done:
            status = st


def shown():
    return "\n".join("".join(r).rstrip() for r in screen)


def wait_until(seconds, test, what):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if test():
            return
        if status is not None:
            break
        pump(0.05)
    if test():
        return
    sys.stderr.write("timed out waiting for %s; the screen:\n%s\n" % (what, shown()))
    finish(1)


def write(data):
    os.write(master, data)
    end = time.monotonic() + 0.02
    while time.monotonic() < end:
        pump(0.01)


def answer_all(handle, abbreviation):
    previous = ""
    for _ in range(60):
        wait_until(30, lambda: status is not None or "".join(screen[21]).strip() not in ("", previous),
                   "the next question")
        if status is not None:
            return
        question = "".join(screen[21])
        if not re.search("[A-Za-z]", question):
            pump(0.1)
            continue
        if "handle." in question.lower():
            write(handle.encode())
        elif "abbreviation." in question.lower():
            write(abbreviation.encode())
        write(b"\r")
        previous = question.strip()
        end = time.monotonic() + 10
        while time.monotonic() < end and status is None and "".join(screen[21]).strip() == previous:
            pump(0.05)


def finish(code):
    with open(os.path.join(out_dir, "raw"), "wb") as f:
        f.write(raw)
    with open(os.path.join(out_dir, "screen"), "w", encoding="utf-8") as f:
        f.write(shown() + "\n")
    with open(os.path.join(out_dir, "history"), "w", encoding="utf-8") as f:
        f.write("".join(r + "\n" for r in history + shown().split("\n")))
    with open(os.path.join(out_dir, "foreign"), "w") as f:
        f.write("".join(x + "\n" for x in foreign))
    with open(os.path.join(out_dir, "modes"), "w") as f:
        try:
            lflag = termios.tcgetattr(slave)[3]
            f.write("%s %s\n" % ("icanon" if lflag & termios.ICANON else "-icanon",
                                 "echo" if lflag & termios.ECHO else "-echo"))
        except termios.error:
            f.write("hung up\n")
    with open(os.path.join(out_dir, "exit"), "w") as f:
        if status is None:
            f.write("RUNNING\n")
        elif os.WIFSIGNALED(status):
            f.write("SIGNAL=%d\n" % os.WTERMSIG(status))
        else:
            f.write("EXIT=%d\n" % os.WEXITSTATUS(status))
    with open(os.path.join(out_dir, "lag"), "w") as f:
        f.write("%.2f\n" % lag)
    if status is None:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
    sys.exit(code)


for line in lines[1:]:
    word, _, rest = line.partition(" ")
    if word == "wait":
        seconds, _, text = rest.partition(" ")
        wait_until(float(seconds), lambda: text.lower() in shown().lower(), repr(text))
    elif word == "menu":
        wait_until(float(rest), lambda: "APPLY AS CODER" in "".join(screen[24]) and
                   backs[24][5] not in (None, b"5;16", b"2;0;0;0"), "the menu's highlight")
    elif word == "row":
        seconds, row, text = rest.split(" ", 2)
        wait_until(float(seconds), lambda: text.lower() in "".join(screen[int(row) - 1]).lower(),
                   repr(text))
    elif word == "send":
        write(eval(rest))
    elif word == "type":
        for ch in rest:
            write(ch.encode())
    elif word == "sleep":
        end = time.monotonic() + float(rest)
        while time.monotonic() < end:
            pump(0.02)
    elif word == "signal":
        os.kill(pid, getattr(signal, "SIG" + rest))
    elif word == "hangup":
        os.close(master)
        master = None
    elif word == "resize":
        cols, rows = (int(x) for x in rest.split())
        fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        os.kill(pid, signal.SIGWINCH)
    elif word == "answer":
        handle, _, abbreviation = rest.partition(" ")
        answer_all(handle, abbreviation)
    elif word == "slow":
        size, seconds = rest.split()
        rate = (int(size), float(seconds))
    elif word == "exit":
        wait_until(float(rest), lambda: status is not None, "the end of the run")
        # What the program wrote before it ended may still wait in the terminal's buffer.
        ended = time.monotonic()
        while master is not None and time.monotonic() < ended + float(rest) and \
                select.select([master], [], [], 0.3)[0]:
            pump(0)
        lag = time.monotonic() - ended
    else:
        sys.stderr.write("unknown script line: %s\n" % line)
        finish(2)
finish(0)
PYTHON
)

# Script lines for a coder who types the answers of tests/data/forms/coder.keys (see
# form_typist.bash), each once the page shows its question: the form is coder.frm.
fault_coder_script() {
    local question keys rest key
    echo "wait 60 Press Enter"
    echo "send b'\\r'"
    echo "menu 30"
    echo "sleep 0.5"
    echo "send b'\\r'"
    while IFS=$'\t' read -r question keys; do
        case "$question" in '#'* | '') continue ;; esac
        echo "row 30 22 $question"
        rest=$keys
        while [ -n "$rest" ]; do
            if [ "${rest:0:1}" = "{" ]; then
                key=${rest%%\}*}
                rest=${rest#*\}}
                case "$key" in
                    "{Enter") echo "send b'\\r'" ;;
                    "{Esc") echo "send b'\\x1b'"; echo "sleep 0.2" ;;
                    "{BS") echo "send b'\\x7f'" ;;
                    "{Left") echo "send b'\\x1b[D'" ;;
                esac
            else
                echo "type ${rest%%\{*}"
                rest=${rest#"${rest%%\{*}"}
            fi
        done
    done <"$(dirname "${BASH_SOURCE[0]}")/../data/forms/coder.keys"
}
