#!/bin/bash
# The music stands still with the machine: a terminal shrunk below 80x25 in the middle of the
# intro's song leaves a silence in the sound (SDL's disk driver writes what the card plays, in
# real time) as long as the terminal stays small, and the song goes on after it.
. "$(dirname "$0")/common.bash"
. "$(dirname "$0")/terminal_lib.bash"
. "$(dirname "$0")/fault_lib.bash"
fault_scratch
mkdir "$work/run"
cat >"$work/script" <<EOF
run $bin NOVGA
wait 60 Press Enter
sleep 2
resize 80 24
wait 5 This one is 80 x 24.
sleep 3
resize 80 25
wait 5 Press Enter
sleep 2
send b'\\x03'
exit 10
EOF
audio="$work/sound.raw"
fault_pty "$work/run" "$work/script" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio" ||
    fail "the run did not go as scripted"
[ "$(cat "$work/exit")" = EXIT=255 ] || fail "$(cat "$work/exit"), not EXIT=255"
[ -s "$audio" ] || fail "no sound written"
# The longest stretch of silence (below -60 dB) with music before and after it, in tenths of a
# second, at the 48 kHz stereo the program asks for.
held=$(python3 -c 'import array, sys
a = array.array("h", open(sys.argv[1], "rb").read())
frames = [max(abs(a[i]), abs(a[i + 1])) for i in range(0, len(a) - 1, 2)]
tenth = 4800
loud = [max(frames[i : i + tenth]) > 1000 for i in range(0, len(frames), tenth)]
first = loud.index(True) if True in loud else len(loud)
last = len(loud) - 1 - loud[::-1].index(True) if True in loud else -1
longest = run = 0
for i in range(first, last + 1):
    quiet = max(frames[i * tenth : (i + 1) * tenth]) <= 32
    run = run + 1 if quiet else 0
    longest = max(longest, run)
print(longest)' "$audio")
[ "$held" -ge 25 ] || fail "no silence of the 3 s the terminal was small in the song ($held tenths)"
echo "ok: the song stood still for $held tenths of a second while the terminal was too small"
