#!/bin/bash
# A caller on a line of 5 kB/s against one on a fast line, side by side: frames are dropped by
# what has not reached the caller yet, so the program keeps its own timing (the exit phase,
# which waits for nobody, takes the same time within 3 %), the caller's screen is at most about
# a frame behind (the intro's prompt shows within a second and a half of the fast caller's),
# and the last byte arrives within about a second of the end; the screen ends exact.
set -u
bin="$(cd "$1" && pwd)/programs/ravivozu"
. "$(dirname "$0")/door_lib.bash"
[ -x "$bin" ] || fail "no binary at $bin"
fault_scratch

door_call fast --skip socket "$bin" NOSOUND &
fast=$!
door_call slow --skip --rate 5000 socket "$bin" NOSOUND &
slow=$!
wait $fast || fail "the fast run did not go as scripted"
wait $slow || fail "the slow run did not go as scripted"
door_check fast 0 -
door_check slow 0 -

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
