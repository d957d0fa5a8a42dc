#!/bin/bash
# Callers of a board's door share one folder, and no form is ever lost or written elsewhere:
# - a caller hangs up in the middle of the questions, then two callers give the same
#   abbreviation one after the other: the broken-off form stays as it was left, the second
#   finished form takes the next name of the stem, and each reminder names its caller's file;
# - links (to a file out of the folder, to nothing), a hard link, a folder, a pipe and older
#   forms stand at the working names and at the final names: each stays as it was, nothing out
#   of the folder is written or made, and the form goes to the first free names;
# - beside an older form of the same name, a node stalls just before it gives its finished form
#   its final name (its rename held up by strace, as on a slow file system) while another caller
#   with the same abbreviation runs to the end: the older form and both new ones are kept, each
#   under the name its reminder gives.
. "$(dirname "$0")/common.bash"
. "$(dirname "$0")/door_lib.bash"
need strace
fault_scratch
sed "s/JOHN o'BRIEN/JANE o'BRIEN/" "$door_keys" >"$work/jane.keys"
sed "s/John O'Brien/Jane O'Brien/" "$door_form" >"$work/jane.frm"
{
    head -n 10 "$door_form"
    printf '%26sOther Aliases.:   ' ''
} >"$work/three-answers"

# caller <name> <folder> <pty|socket> [caller options...]: john or jane (by name) calls the door
# in <folder>; the summary goes to $work/<name>.json.
caller() {
    local name=$1 folder=$2 mode=$3 keys=$door_keys
    shift 3
    case $name in jane*) keys=$work/jane.keys ;; esac
    python3 "$door_caller" --keys "$keys" --out "$work/$name.json" "$@" "$mode" "$folder" \
        "$bin" NOSOUND NOVGA
}
# reminded <name>: the file the caller's reminder names.
reminded() {
    door_field "$1" screen | sed -n "s/.*send your form (\(.*\)) w\/.*/\1/p"
}
# finished <name> <folder> <file>: the caller's run ended well, and its reminder names <file>,
# which holds exactly that caller's form.
finished() {
    local want=$door_form
    case $1 in jane*) want=$work/jane.frm ;; esac
    [ "$(door_field "$1" exit)" = 0 ] || fail "$1: exit $(door_field "$1" exit)"
    [ "$(reminded "$1")" = "$3" ] || fail "$1: the reminder names '$(reminded "$1")', not $3"
    cmp -s "$2/$3" "$want" || fail "$1: $3 does not hold $1's form"
}
files() { ls -A "$1" | grep -vx door32.sys | sort | tr '\n' ' '; }

# ---- one after the other, after a caller who hung up ------------------------------------
order=$work/order
mkdir "$order"
caller hung "$order" pty --hangup question3 || fail "the caller who hangs up did not get there"
caller john "$order" socket || fail "john's run did not go as scripted"
caller jane "$order" pty || fail "jane's run did not go as scripted"
cmp -s "$order/QRB-APP.FRM" "$work/three-answers" || fail "the broken-off form was changed"
finished john "$order" SK-APP.FRM
finished jane "$order" SK-AP2.FRM
[ "$(files "$order")" = "QRB-APP.FRM SK-AP2.FRM SK-APP.FRM " ] ||
    fail "the folder holds $(files "$order")"
echo "ok: a broken-off form, then two with one abbreviation one after the other: $(files "$order")"

# ---- entries in the way ---------------------------------------------------------------------
planted=$work/planted
outside=$work/outside
mkdir "$planted" "$outside"
echo outside >"$outside/target"
older() { printf 'an older form\r\n' >"$1"; }
(
    cd "$planted" || exit 1
    ln -s "$outside/target" QRB-APP.FRM && ln "$outside/target" QRB-AP2.FRM &&
        mkdir QRB-AP3.FRM && echo kept >QRB-AP3.FRM/keep && mkfifo QRB-AP4.FRM &&
        ln -s "$outside/missing" QRB-AP5.FRM && older QRB-AP6.FRM &&
        mkfifo SK-APP.FRM && ln -s "$outside/missing" SK-AP2.FRM && mkdir SK-AP3.FRM &&
        echo kept >SK-AP3.FRM/keep && ln "$outside/target" SK-AP4.FRM &&
        ln -s "$outside/target" SK-AP5.FRM && older SK-AP6.FRM
) || fail "planting"
listing() { (cd "$1" && find . -printf '%p %y %l %n %s\n' | sort); }
before=$(listing "$planted")
caller planted "$planted" pty || fail "the run among the planted entries did not go as scripted"
finished planted "$planted" SK-AP7.FRM
after=$(listing "$planted" | grep -v '^\./SK-AP7\.FRM ')
[ "$after" = "$before" ] ||
    fail "the planted entries changed: $(diff <(echo "$before") <(echo "$after"))"
[ "$(cat "$outside/target")" = outside ] || fail "the file out of the folder was written"
[ "$(ls -A "$outside")" = target ] || fail "a file was made out of the folder: $(ls -A "$outside")"
[ "$(stat -c %h "$outside/target")" = 3 ] || fail "the hard links were changed"
for name in QRB-AP6.FRM SK-AP6.FRM; do
    [ "$(cat "$planted/$name")" = $'an older form\r' ] || fail "$name was changed"
done
echo "ok: links, hard links, folders, pipes and older forms at the working and final names stay;" \
    "the form is SK-AP7.FRM"

# ---- a node stalled before its rename -------------------------------------------------------
race=$work/race
mkdir "$race"
older "$race/SK-APP.FRM"
caller john-stalled "$race" pty &
john=$!
program=
for _ in $(seq 100); do
    # The shell of the background call, its caller script, and the program under it.
    program=$(pgrep -P "$(pgrep -P $john -x python3)" -x ravivozu 2>/dev/null) && break
    sleep 0.1
done
[ -n "$program" ] || fail "john's program did not start"
# Its first rename (the finished form to its final name) is held up until strace lets go.
strace -qq -p "$program" -e trace=renameat2 -e inject=renameat2:delay_enter=300s:when=1 \
    -o /dev/null &
tracer=$!
stalled() { [ "$(cut -d' ' -f1 "/proc/$program/syscall" 2>/dev/null)" = 316 ]; }
for _ in $(seq 600); do
    stalled && break
    kill -0 $tracer 2>/dev/null || fail "strace could not hold john's program"
    sleep 0.1
done
stalled || fail "john's program never came to its rename"
cmp -s "$race/QRB-APP.FRM" "$door_form" || fail "john's form is not complete before its rename"
caller jane-racing "$race" pty || fail "jane's run did not go as scripted"
finished jane-racing "$race" SK-AP2.FRM
stalled || fail "john's program went on before it was let go"
kill $tracer
wait $tracer
wait $john || fail "john's run did not go as scripted"
finished john-stalled "$race" SK-AP3.FRM
[ "$(cat "$race/SK-APP.FRM")" = $'an older form\r' ] || fail "the older form was changed"
[ "$(files "$race")" = "SK-AP2.FRM SK-AP3.FRM SK-APP.FRM " ] ||
    fail "the folder holds $(files "$race")"
echo "ok: a node stalled before its rename while another finished: $(files "$race")"
