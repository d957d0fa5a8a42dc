#!/bin/bash
# A caller on a line of 5 kB/s against one on a fast line, side by side: frames are dropped by
# what has not reached the caller yet, so the program keeps its own timing (the exit phase,
# which waits for nobody, takes the same time within 3 %), the caller's screen is at most about
# a frame behind (the intro's prompt shows within a second and a half of the fast caller's),
# and the last byte arrives within about a second of the end; the screen ends exact. Where the
# door cannot see the line (a pseudo-terminal, whose unsent bytes always read 0), the caller's
# answers to position requests pace it: at 5 kB/s the prompt shows within 10 % and 1.5 s of a
# fast line's. A client that takes the bytes at once but draws them at 9600 bps, answering only
# once it has drawn, is never more than about a frame behind; as CTerm it goes without the
# program's font, which would take that line seconds. A client that never answers is waited for
# at first, as one that may still be drawing a board's screens, until its caller presses a key
# at the still screen, then paced by the line. Behind a board that turns every LF the door sends
# into CR LF, a whole run's page at every check (the prompt, the menu, each question, the
# credits) is the plain pseudo-terminal's, cell for cell and colour for colour.
. "$(dirname "$0")/common.bash"
. "$(dirname "$0")/door_lib.bash"
fault_scratch

door_call fast --skip socket "$bin" NOSOUND &
fast=$!
door_call slow --skip --rate 5000 socket "$bin" NOSOUND &
slow=$!
pids=()
door_call pty-fast --pages --keys "$door_keys" pty "$bin" NOSOUND &
pids+=($!)
door_call crlf-board --crlf-board --pages --keys "$door_keys" pty "$bin" NOSOUND &
pids+=($!)
door_call pty-slow --skip --rate 5000 pty "$bin" NOSOUND &
pids+=($!)
door_call pty-mute --skip --no-answers --poke 3 --rate 5000 pty "$bin" NOSOUND &
pids+=($!)
door_call drawing --skip --draw-rate 960 socket "$bin" NOSOUND &
pids+=($!)
door_call drawing-cterm --cterm --skip --draw-rate 960 socket "$bin" NOSOUND &
pids+=($!)
wait $fast || fail "the fast run did not go as scripted"
wait $slow || fail "the slow run did not go as scripted"
for pid in "${pids[@]}"; do wait "$pid" || fail "a run did not go as scripted"; done
for name in fast slow pty-slow pty-mute drawing drawing-cterm; do door_check $name 0 -; done
for name in pty-fast crlf-board; do door_check $name 0 SK-APP.FRM; done

figures() {  # the exit phase's length, when the prompt showed, the last byte after the end
    python3 -c 'import json, sys
d = json.load(open(sys.argv[1]))
print(d["seconds"] - d["marks"]["chosen"], d["marks"]["prompt"], d["lag"] or 0, d["bytes"])' \
        "$work/$1.json"
}
read -r fast_exit fast_prompt fast_lag fast_bytes <<<"$(figures fast)"
read -r slow_exit slow_prompt slow_lag slow_bytes <<<"$(figures slow)"
awk -v f="$fast_exit" -v s="$slow_exit" 'BEGIN { d = s / f - 1; exit !(d < 0.03 && d > -0.03) }' ||
    fail "the exit phase took $slow_exit s on the slow line, $fast_exit s on the fast one"
awk -v f="$fast_prompt" -v s="$slow_prompt" 'BEGIN { exit !(s - f < 1.5) }' ||
    fail "the prompt showed at $slow_prompt s on the slow line, $fast_prompt s on the fast one"
awk -v l="$slow_lag" 'BEGIN { exit !(l < 1.2) }' || fail "the last byte came $slow_lag s after the end"
door_field slow screen | grep -qF "Quitting ya' back to DOS" || fail "the slow line's screen: $(door_field slow screen)"
echo "ok: exit phase $slow_exit s slow, $fast_exit s fast; prompt at $slow_prompt s slow," \
    "$fast_prompt s fast; last byte $slow_lag s after the end; $slow_bytes bytes slow," \
    "$fast_bytes fast"

read -r _ pty_fast_prompt _ _ <<<"$(figures pty-fast)"
read -r _ pty_slow_prompt _ pty_slow_bytes <<<"$(figures pty-slow)"
awk -v f="$pty_fast_prompt" -v s="$pty_slow_prompt" 'BEGIN { exit !(s < f * 1.1 + 1.5) }' ||
    fail "on a pseudo-terminal the prompt showed at $pty_slow_prompt s at 5 kB/s, $pty_fast_prompt s fast"
[ "$(door_field pty-slow questions)" -gt 10 ] || fail "pty-slow: $(door_field pty-slow questions) position requests"
echo "ok: pseudo-terminal: prompt at $pty_slow_prompt s at 5 kB/s ($pty_slow_bytes bytes)," \
    "$pty_fast_prompt s fast"
read -r _ mute_prompt _ _ <<<"$(figures pty-mute)"
door_field pty-mute screen | grep -qF "Quitting ya' back to DOS" || fail "pty-mute's screen: $(door_field pty-mute screen)"
awk -v p="$mute_prompt" 'BEGIN { exit !(p > 3 && p < 20) }' || fail "pty-mute: the prompt showed at $mute_prompt s"
echo "ok: a client that never answers: waited for until the caller's key at 3 s, then paced by the line, prompt at $mute_prompt s"

python3 - "$work/pty-fast.json" "$work/crlf-board.json" >"$work/crlf-board.pages" <<'PY' ||
import json, sys
plain, board = (json.load(open(f))["pages"] for f in sys.argv[1:])
wrong = [p[0] for p, b in zip(plain, board) if p != b]
print(len(plain), len(board), wrong[:3])
for p, b in zip(plain, board):
    if p != b:
        print("\n".join("%s\n%s" % r for r in zip(p[1].split("\n"), b[1].split("\n")) if r[0] != r[1]))
        break
sys.exit(bool(wrong) or len(plain) != len(board) or len(plain) < 30)
PY
    fail "behind a board that turns LF into CR LF (checks, differing, the first rows apart): $(cat "$work/crlf-board.pages")"
read -r checks _ <"$work/crlf-board.pages"
echo "ok: behind a board that turns LF into CR LF, the caller's page at all $checks checks of a" \
    "whole run is the plain line's, form exact"

# Behind: the most bytes taken from the line and not drawn yet, against the largest frame.
for name in drawing drawing-cterm; do
    python3 -c 'import json, sys
d = json.load(open(sys.argv[1]))
most, frame = d["behind"]["most"], d["largest_frame"]
print(most, frame)
sys.exit(most > frame + 1024 + 64)' "$work/$name.json" >"$work/$name.behind" ||
        fail "$name: $(cat "$work/$name.behind") (bytes behind, largest frame)"
    read -r most frame <"$work/$name.behind"
    echo "ok: $name at 9600 bps after the socket: at most $most bytes behind, largest frame $frame"
done
python3 -c 'import json, sys
c = json.load(open(sys.argv[1]))["cterm"]
sys.exit(not (c["fonts"] == 0 and c["palette"] >= 1))' "$work/drawing-cterm.json" ||
    fail "CTerm at 9600 bps: $(door_field drawing-cterm cterm)"
echo "ok: CTerm at 9600 bps: its palette, no font upload"
