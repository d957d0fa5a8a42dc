#!/usr/bin/env bash
# ravivozu.exe as a Win32 door under wine, as Windows boards start it: a whole coder application
# over a stdio door's pipes (a DOOR.SYS named) from a terminal that takes UTF-8, and over the
# caller's socket named by a DOOR32.SYS in each node's folder, once inherited from a board whose
# socket blocks (the caller on CTerm) and once handed by WSADuplicateSocket from one whose socket
# does not, the two at once in one folder with the same initials (the first through the batch
# file that boards which start doors where they are run). Each form is the coder's byte
# for byte under a name of its own, each caller's reminder names it, CTerm gets the program's
# font and colours and its own back, and each board has its socket back after the door. A caller
# who hangs up after the third answer, on the pipes or on the socket, leaves the form with the
# answers confirmed.
#   $1 the Windows build, $2 the sources
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
. "$src/tests/support/skips.bash"
need wine
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}
caller="$src/tests/e2e/door_caller.py"
keys="$src/tests/data/forms/coder.keys"
form="$src/tests/data/forms/coder.frm"
field() {
    python3 -c 'import json, sys; v = json.load(open(sys.argv[1])).get(sys.argv[2]); print(v if not isinstance(v, (list, bool)) else json.dumps(v))' \
        "$work/$1.json" "$2"
}
# What the caller saw: exit code, nothing but a door's sequences, no scroll.
check() {  # check <name> <exit code>
    [ "$(field "$1" exit)" = "$2" ] || fail "$1: exit $(field "$1" exit), not $2"
    [ "$(field "$1" foreign)" = "[]" ] || fail "$1: sent $(field "$1" foreign)"
    [ "$(field "$1" scrolled)" = false ] || fail "$1: the caller's screen scrolled"
}
reminded() {  # the form's name in the caller's reminder
    field "$1" screen | sed -n "s/.*send your form (\(.*\)) w\/.*/\1/p"
}
# Wine's own complaints go to its log.
printf '#!/bin/sh\nexec wine %q "$@" 2>>%q\n' "$build/programs/ravivozu.exe" "$work/wine.log" \
    >"$work/door"
chmod +x "$work/door"
exe="Z:$(printf '%s' "$build/programs/ravivozu.exe" | tr / '\\')"
board="wine $build/tests/door_board.exe"
{
    head -n 10 "$form"
    printf '%26sOther Aliases.:   ' ''
} >"$work/three-answers"

mkdir "$work/pipes" "$work/hangup" "$work/nodes"
python3 "$caller" --keys "$keys" --utf8 --door32 DOOR.SYS --out "$work/pipes.json" pipes \
    "$work/pipes" "$work/door" NOSOUND &
pipes=$!
python3 "$caller" --keys "$keys" --hangup question3 --out "$work/hangup.json" pipes \
    "$work/hangup" "$work/door" NOSOUND NOVGA &
hangup=$!
# The inherited socket's board starts the door as boards that run their doors where they are
# do, through the zip's batch file beside the door: through cmd.exe, in the batch file's folder.
cp "$build/programs/ravivozu.exe" "$build/programs/ravivozu-door.bat" "$work/nodes/"
python3 "$caller" --keys "$keys" --cterm --board "$board --inherit --node 1" \
    --out "$work/inherited.json" board "$work/nodes" \
    "Z:$(printf '%s' "$work/nodes/ravivozu-door.bat" | tr / '\\')" NOSOUND &
inherited=$!
python3 "$caller" --keys "$keys" --board "$board --node 2" --nonblocking \
    --out "$work/duplicated.json" board "$work/nodes" "$exe" NOSOUND NOVGA &
duplicated=$!
mkdir "$work/socket-hangup"
python3 "$caller" --keys "$keys" --hangup question3 --board "$board --inherit" \
    --out "$work/socket-hangup.json" board "$work/socket-hangup" "$exe" NOSOUND NOVGA &
socket_hangup=$!
for run in pipes hangup inherited duplicated socket_hangup; do
    wait "${!run}" || fail "$run: the run did not go as scripted ($(cat "$work/$run.json" 2>/dev/null))"
done

check pipes 0
cmp -s "$work/pipes/SK-APP.FRM" "$form" || fail "pipes: SK-APP.FRM is not the coder's form"
# Read as UTF-8, as the caller's terminal does: the page, not code page 437's bytes.
[ "$(reminded pipes)" = SK-APP.FRM ] || fail "pipes: the UTF-8 credits: $(field pipes screen)"
field pipes menu | grep -qF "CHOOSE THE KIND OF MEMBERSHIP YOU ARE APPLYING FOR:" ||
    fail "pipes: the UTF-8 menu: $(field pipes menu)"
if field pipes menu | grep -qF $'\uFFFD'; then fail "pipes: the menu is no UTF-8: $(field pipes menu)"; fi
echo "ok: stdio door on pipes to a UTF-8 terminal: $(field pipes bytes) bytes, the form exact"

for run in hangup socket-hangup; do
    [ "$(field $run exit)" = 255 ] || fail "$run: exit $(field $run exit), not 255"
    files=$(ls -A "$work/$run" | grep -v -e DOOR.SYS -e door32.sys || true)
    [ "$files" = QRB-APP.FRM ] || fail "$run: files $files"
    cmp -s "$work/$run/QRB-APP.FRM" "$work/three-answers" ||
        fail "$run: QRB-APP.FRM does not hold the three answers"
done
echo "ok: a hang-up after the third answer, on the pipes and on the socket, keeps the three answers"

names=()
for run in inherited duplicated; do
    check $run 0
    [ "$(field $run negotiation)" = '["WILL 1", "WILL 3", "DO 3"]' ] ||
        fail "$run: the door's telnet negotiation: $(field $run negotiation)"
    name=$(reminded $run)
    [ -n "$name" ] || fail "$run: no reminder on the screen: $(field $run screen)"
    cmp -s "$work/nodes/$name" "$form" || fail "$run: $name is not the coder's form"
    python3 -c 'import sys; raw = open(sys.argv[1], "rb").read()
back = b"\r\n[back on the board]\r\n"
sys.exit(not (raw.endswith(back) and b"\x1b[?25h" in raw[-len(back) - 40:]))' "$work/$run.json.raw" ||
        fail "$run: the board did not have its socket back after the door's leave"
    names+=("$name")
done
python3 -c 'import json, sys
c = json.load(open(sys.argv[1]))["cterm"]
sys.exit(not (c["fonts"] >= 1 and c["palette"] >= 1 and c["slot"] == 0 and c["changed"] == [] and
              c["uploaded"] == [46] and c["selected"] == [46]))' "$work/inherited.json" ||
    fail "inherited: CTerm's font and colours: $(field inherited cterm)"
[ "${names[0]}" != "${names[1]}" ] || fail "the two nodes' forms share the name ${names[0]}"
echo "ok: two nodes on sockets (inherited with CTerm, duplicated) at once: ${names[*]}, each" \
     "exact; CTerm's font and colours given back; each board has its socket back"
