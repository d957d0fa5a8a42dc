#!/bin/bash
# The sound card as the candidate's machine has it: none (an audio driver that does not exist,
# SDL's dummy driver) and a run goes on silent without a word about it; a card (SDL's disk
# driver) and the music is heard, faded out and stopped before the credits, and nothing sounds
# once the run is over. Each run goes from the intro to Esc on the menu and ends with exit 0.
. "$(dirname "$0")/common.bash"
. "$(dirname "$0")/terminal_lib.bash"
. "$(dirname "$0")/flow_candidate.bash"
. "$(dirname "$0")/fault_lib.bash"
fault_scratch
cat >"$work/script" <<EOF
run $bin NOVGA
wait 60 Press Enter
send b'\\r'
wait 30 APPLY AS CODER
sleep 0.5
send b'\\x1b'
wait 30 Quitting ya' back to DOS.
exit 10
EOF
# Seconds of the disk driver's output: 16-bit stereo at the rate asked for.
rate=48000
seconds_of() { echo $(($(stat -c %s "$1") / (4 * rate))); }
# The loudest sample between two times in seconds (negative: from the end; 0 as the end: the end).
peak_of() {
    python3 -c 'import array, sys
a = array.array("h", open(sys.argv[1], "rb").read())
n = int(sys.argv[4]) * 2
start, end = (int(float(x) * n) for x in sys.argv[2:4])
print(max((abs(v) for v in a[start : end or len(a)]), default=0))' "$1" "$2" "$3" "$rate"
}

for driver in nonexistent dummy disk; do
    dir="$work/$driver"
    mkdir "$dir"
    audio="$work/$driver.raw"
    fault_pty "$dir" "$work/script" SDL_AUDIODRIVER=$driver SDL_DISKAUDIOFILE="$audio" ||
        fail "$driver: the run did not go as scripted"
    [ "$(cat "$work/exit")" = EXIT=0 ] || fail "$driver: $(cat "$work/exit"), not EXIT=0"
    [ "$(cat "$work/modes")" = "icanon echo" ] || fail "$driver: terminal left $(cat "$work/modes")"
    [ ! -s "$work/foreign" ] || fail "$driver: foreign output: $(head -3 "$work/foreign")"
    # The terminal shows the credits after the run and nothing else: no word of the sound.
    shown=$(sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' "$work/screen")
    [ "$shown" = "$(flow_expected_credits | sed 's/ *$//')" ] || {
        cat "$work/screen" >&2
        fail "$driver: the terminal shows more than the credits"
    }
    if [ "$driver" != disk ]; then
        [ ! -e "$audio" ] || fail "$driver: an audio file was written"
        echo "ok: no card ($driver): silent, nothing said, exit 0"
        continue
    fi
    [ "$(seconds_of "$audio")" -ge 3 ] || fail "disk: only $(seconds_of "$audio") s of sound"
    # Music in the intro; the last second before the end silent (below -60 dB): stopped before
    # the credits.
    [ "$(peak_of "$audio" 0 2)" -gt 1000 ] || fail "disk: no music in the intro"
    [ "$(peak_of "$audio" -1 0)" -le 32 ] ||
        fail "disk: still sounding in the last second of the run (peak $(peak_of "$audio" -1 0))"
    size=$(stat -c %s "$audio")
    sleep 0.5
    [ "$(stat -c %s "$audio")" = "$size" ] || fail "disk: the sound goes on after the end"
    echo "ok: a card (disk): music heard, stopped before the credits, silent after, exit 0"
done

# NOSOUND plays nothing and opens nothing: with a card there (the disk driver), no device is
# opened (its file never appears) and no audio thread runs while the intro waits at its
# prompt. The same run without NOSOUND has both, so the check can tell.
export SDL_AUDIODRIVER=disk
for args in NOSOUND ""; do
    what=${args:-"with music"}
    export SDL_DISKAUDIOFILE="$work/prompt-${args:-music}.raw"
    term_start "$bin" $args
    term_wait_for "Press Enter" 60 || fail "$what: no prompt"
    pid=$(term_pid) || fail "$what: no program running"
    audio_threads=$(cat /proc/"$pid"/task/*/comm | grep -c '^SDLAudio')
    if [ -n "$args" ]; then
        [ "$audio_threads" = 0 ] || fail "NOSOUND: $audio_threads audio threads"
        [ ! -e "$SDL_DISKAUDIOFILE" ] || fail "NOSOUND: the audio device was opened"
    else
        [ "$audio_threads" -ge 1 ] || fail "with music: no audio thread; the check sees nothing"
        [ -e "$SDL_DISKAUDIOFILE" ] || fail "with music: no audio device opened"
    fi
    term_stop
done
echo "ok: NOSOUND opens no audio device and starts no audio thread"
