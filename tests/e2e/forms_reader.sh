#!/bin/bash
# ravivozu-forms over a folder of forms as the test suite writes them (each kind, a partial one
# cut after a few answers, one cut in the middle of a line, one with every byte 80h-FFh in its
# answers, a file that is not a form, a link and a folder named as forms): the list's lines and
# what it says of the file it cannot read, and of one larger than any form; `show` read by a
# terminal model acts on nothing and shows the glyphs the program's screen shows, and in an
# 8-bit terminal writes no byte that could be a control; the CSV and the JSON read back by
# Python's modules agree with each other and with the forms' question lines; --help, --version
# and a wrong command line.
#   $1 build directory, $2 source directory
. "$(dirname "$0")/common.bash"
. "$(dirname "$0")/terminal_lib.bash"
bin=$build/programs/ravivozu-forms
# The terminal model comes from Debian's python3-pyte, for Debian's python.
python=/usr/bin/python3
need_python pyte
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 TZ=UTC LC_ALL=C.UTF-8
forms=$src/tests/data/forms
folder=$work/folder
mkdir "$folder"

put() {  # put <name> <minute> < content
    cat >"$folder/$1"
    touch -d "2026-01-01 10:$2:00" "$folder/$1"
}
put SK-APP.FRM 00 <"$forms/coder.frm"
put AB-APP.FRM 01 <"$forms/artist.frm"
put X-APP.FRM 02 <"$forms/distsite.frm"
put éü-APP.FRM 03 <"$forms/writer.frm"
put EB-APP.FRM 04 <"$forms/every_byte.frm"
head -n 9 "$forms/coder.frm" | put QRB-AP2.FRM 05        # the handle and the abbreviation
head -c 1025 "$forms/writer.frm" | put qrb-app.frm 06     # in the answer to "Current Age."
printf '\e]2;pwned\a hello\r\n' | put NOTES.FRM 07
ln -s SK-APP.FRM "$folder/LINK.FRM"
mkdir "$folder/DIR.FRM"
echo "not a form's name" >"$folder/readme.txt"

# ---- the list ----
(cd "$folder" && "$bin") >"$work/list" 2>"$work/err"
code=$?
[ "$code" = 1 ] || fail "the list: exit code $code, not 1 (a file is not a form)"
cat >"$work/want" <<'LIST'
qrb-app.frm  Writer    Silent Kite  John O'Brien  unfinished  2026-01-01 10:06:00
QRB-AP2.FRM  Coder     Silent Kite  -             unfinished  2026-01-01 10:05:00
EB-APP.FRM   Writer    ¥2;Pwned£    ¢1G¢2K        finished    2026-01-01 10:04:00
éü-APP.FRM   Writer    Silent Kite  John O'Brien  finished    2026-01-01 10:03:00
X-APP.FRM    DistSite  Silent Kite  John O'Brien  finished    2026-01-01 10:02:00
AB-APP.FRM   Artist    Silent Kite  John O'Brien  finished    2026-01-01 10:01:00
SK-APP.FRM   Coder     Silent Kite  John O'Brien  finished    2026-01-01 10:00:00
LIST
diff "$work/want" "$work/list" >"$work/diff" || fail "the list (- wanted, + given):
$(cat "$work/diff")"
[ "$(cat "$work/err")" = "ravivozu-forms: NOTES.FRM: line 1: not a form: it does not begin as a form does" ] ||
    fail "the list said: $(cat -v "$work/err")"
"$bin" "$folder" >"$work/list2" 2>"$work/err2"
cmp -s "$work/list" "$work/list2" || fail "the list of the folder named is another"
grep -qxF "ravivozu-forms: $folder/NOTES.FRM: line 1: not a form: it does not begin as a form does" \
    "$work/err2" || fail "the list of the folder named said: $(cat -v "$work/err2")"
echo "ok: the list: one line a form, newest first, finished by the footer; the file that is no form named"

# ---- show, read by a terminal model ----
shown=(qrb-app.frm QRB-AP2.FRM EB-APP.FRM éü-APP.FRM X-APP.FRM AB-APP.FRM SK-APP.FRM)
(cd "$folder" && "$bin" show "${shown[@]}") >"$work/shown" 2>"$work/err"
code=$?
[ "$code" = 0 ] || fail "show: exit code $code: $(cat "$work/err")"
$python - "$work/shown" "$folder" "${shown[@]}" <<'PY' || fail "show: see above"
import io, json, sys
import pyte

shown_path, folder, names = sys.argv[1], sys.argv[2], sys.argv[3:]
out = open(shown_path, 'rb').read()

# What the program's screen shows for each byte: the glyphs of code page 437, the control
# range as the font draws it.
low = ' ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼'
def glyph(b):
    return low[b] if b < 0x20 else '⌂' if b == 0x7F else bytes([b]).decode('cp437')

want = []
for i, name in enumerate(names):
    if i:
        want.append('')
    want.append('==> %s <==' % name)
    data = open('%s/%s' % (folder, name), 'rb').read()
    lines = data.split(b'\n')
    if data.endswith(b'\n'):
        lines.pop()
    for line in lines:
        want.append(''.join(glyph(b) for b in line.rstrip(b'\r')))

# Every event the terminal took from the text: drawing and new lines, nothing else.
events = io.StringIO()
pyte.ByteStream(pyte.DebugScreen(to=events)).feed(out)
acted = {json.loads(line)[0] for line in events.getvalue().splitlines()} - {'draw', 'linefeed'}
if acted:
    sys.exit('the terminal acted on %s' % sorted(acted))

# What it shows, with the line ends a terminal's line discipline gives (LF as CR LF).
screen = pyte.Screen(120, len(want) + 1)
pyte.ByteStream(screen).feed(out.replace(b'\n', b'\r\n'))
rows = [row.rstrip() for row in screen.display[:len(want)]]
for n, (got, wanted) in enumerate(zip(rows, want)):
    if got != wanted.rstrip():
        sys.exit('row %d shows %r, not %r' % (n + 1, got, wanted))
if screen.title or screen.icon_name:
    sys.exit('the title changed: %r' % screen.title)
PY
echo "ok: show: a terminal model takes nothing but text and shows every byte as the program's glyph"

# In a terminal whose locale is not UTF-8 (here ASCII), no byte of 80h-9Fh and no control.
(cd "$folder" && LC_ALL=C script -q -e -c "$(printf %q "$bin") show EB-APP.FRM" "$work/typescript" \
    </dev/null >/dev/null) || fail "show in an ASCII terminal failed"
sed -e '1d' -e '$d' "$work/typescript" >"$work/ascii"
LC_ALL=C grep -qaP '[^\x20-\x7E\r\n]' "$work/ascii" &&
    fail "show in an ASCII terminal wrote: $(LC_ALL=C grep -naP '[^\x20-\x7E\r\n]' "$work/ascii" | head -3 | cat -v)"
grep -qF 'Handle.:   ?2;Pwned?' "$work/ascii" || fail "show in an ASCII terminal: $(sed -n 8p "$work/ascii")"
echo "ok: show in an ASCII terminal: printable ASCII only, the rest as ?"

# ---- export ----
(cd "$folder" && "$bin" export --csv) >"$work/csv" 2>"$work/err.csv"
[ $? = 1 ] || fail "export --csv: exit code not 1 with a file that is no form"
(cd "$work" && "$bin" export folder --json) >"$work/json" 2>"$work/err.json"
[ $? = 1 ] || fail "export --json: exit code not 1 with a file that is no form"
$python - "$work/csv" "$work/json" "$folder" "${shown[@]}" <<'PY' || fail "export: see above"
import csv, json, sys

csv_path, json_path, folder, names = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
with open(csv_path, newline='', encoding='utf-8') as f:
    table = list(csv.reader(f))
rows = json.load(open(json_path, encoding='utf-8'))
headers = table[0]
if headers[:4] != ['File', 'Kind', 'State', 'Time'] or len(headers) != 4 + 17 + 10 + 5 + 15 + 4 + 1:
    sys.exit('the headers: %r' % headers)
if [row['File'] for row in rows] != names or [row[0] for row in table[1:]] != names:
    sys.exit('the rows: %r' % [row[0] for row in table[1:]])

def unguarded(cell):  # a cell that could be a formula has a ' in front
    return cell[1:] if cell.startswith("'") else cell

low = ' ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼'
def glyphs(line):
    return ''.join(low[b] if b < 0x20 else '⌂' if b == 0x7F else bytes([b]).decode('cp437') for b in line)

for cells, row in zip(table[1:], rows):
    if list(row) != headers:
        sys.exit('%s: the JSON keys are not the headers' % row['File'])
    for header, cell in zip(headers, cells):
        value = row[header]
        if unguarded(cell) != ('' if value is None else value):
            sys.exit('%s: %s is %r in CSV and %r in JSON' % (row['File'], header, cell, value))
        if cell[:1] in ("=", "+", "-", "@") :
            sys.exit('%s: %s could be a formula: %r' % (row['File'], header, cell))
    # Each answer stands in the form's question line, and each confirmed question line has one.
    data = open('%s/%s' % (folder, row['File']), 'rb').read()
    lines = [glyphs(line.rstrip(b'\r')) for line in data.split(b'\n')]
    confirmed, unended = lines[:-1], lines[-1]
    answered = 0
    for header in headers[4:]:
        head = header.title() + ':   '
        if row[header] is None:
            if any(line.lstrip(' ').startswith(head) for line in confirmed):
                sys.exit('%s: %s has no answer' % (row['File'], header))
            continue
        answered += 1
        if head + row[header] not in [line.lstrip(' ') for line in confirmed]:
            sys.exit('%s: no line %r' % (row['File'], head + row[header]))
    if answered != sum(1 for line in confirmed if ':   ' in line):
        sys.exit('%s: %d answers' % (row['File'], answered))

by_name = {row['File']: row for row in rows}
cut = by_name['qrb-app.frm']
if cut['Current Age.'] is not None or cut['Phone Number.'] is None:
    sys.exit('the form cut in the answer to "Current Age.": %r' % cut)
if by_name['QRB-AP2.FRM']['State'] != 'unfinished' or by_name['SK-APP.FRM']['State'] != 'finished':
    sys.exit('the states: %r' % [(row['File'], row['State']) for row in rows])
eb = by_name['EB-APP.FRM']
every = ''.join(eb[q] for q in ("How long you're modeming?", "How long you're writing?",
                                "Whatta kind of texts do you write?"))
if every != bytes(range(0x80, 0x100)).decode('cp437'):
    sys.exit('the bytes 80h-FFh came back as %r' % every)
if by_name['SK-APP.FRM']['Languages you Program.'] != 'Pascal, Asm, C' or eb['Board name.'] is not None:
    sys.exit('the coder\'s languages: %r' % by_name['SK-APP.FRM']['Languages you Program.'])
PY
grep -qxF "ravivozu-forms: folder/NOTES.FRM: line 1: not a form: it does not begin as a form does" \
    "$work/err.json" || fail "export said: $(cat -v "$work/err.json")"
echo "ok: export: the CSV and the JSON read back agree, with every answer of the forms' lines"

# ---- a file larger than any form is not read, and said so ----
mkdir "$work/big"
head -c 65537 /dev/zero >"$work/big/BIG.FRM"
(cd "$work/big" && "$bin") >"$work/list" 2>"$work/err"
[ "$(cat "$work/err")" = "ravivozu-forms: BIG.FRM: too large for a form" ] ||
    fail "a file over 64 KiB: $(cat -v "$work/err")"
echo "ok: a file larger than any form is named as too large, not read"

# ---- --help, --version, and what is not a command line of it ----
version=$(package_version "$src")
[ "$("$bin" --help | head -n1)" = "Usage: ravivozu-forms [FOLDER]" ] || fail "--help: $("$bin" --help | head -n1)"
[ "$("$bin" show x --version | head -n1)" = "ravivozu-forms $version" ] || fail "--version: $("$bin" --version)"
for word in --help --version; do
    "$bin" $word >/dev/full 2>"$work/err"
    [ $? = 1 ] && grep -qF "ravivozu-forms: cannot write to standard output" "$work/err" ||
        fail "$word to a full output: $(cat "$work/err")"
done
for args in "show" "export" "export --csv --json" "export a b --csv" "a b" "--list"; do
    # shellcheck disable=SC2086
    "$bin" $args >"$work/out" 2>"$work/err"
    code=$?
    [ "$code" = 2 ] && [ ! -s "$work/out" ] && grep -q "Try 'ravivozu-forms --help'" "$work/err" ||
        fail "'$args': exit code $code, said $(cat "$work/err")"
done
echo "ok: --help, --version; a wrong command line says so with exit code 2"
