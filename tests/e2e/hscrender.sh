#!/usr/bin/env bash
# hscrender as a person uses it: both built-in songs to WAV files of one pass each, a register
# listing, a module file, and the refusals.
set -euo pipefail
. "$(dirname "$0")/common.bash"
need sox
tool=$build/tools/hscrender/hscrender
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A WAV file's data length in frames, from its 44-byte header.
frames_of() { echo $(( $(od -An -tu4 -j40 -N4 "$1") / 4 )); }
# Frames of N ticks and the time after the last: (N + 1) x 44100 x 65536 / 1193182.
frames_for() { echo $(( ($1 + 1) * 44100 * 65536 / 1193182 )); }

for song in intro:2432 form:3538; do
    name=${song%%:*} ticks=${song##*:}
    out=$("$tool" "$name" --wav "$work/$name.wav")
    [[ $out == "$name: $ticks ticks,"* ]] || fail "summary of $name: $out"
    [ "$(head -c 4 "$work/$name.wav")" = RIFF ] || fail "$name.wav is no RIFF file"
    [ "$(dd if="$work/$name.wav" bs=1 skip=8 count=8 status=none)" = "WAVEfmt " ] ||
        fail "$name.wav is no WAVE file"
    [ "$(frames_of "$work/$name.wav")" -eq "$(frames_for "$ticks")" ] || fail "$name.wav length"
    [ "$(stat -c %s "$work/$name.wav")" -eq $(( 44 + 4 * $(frames_for "$ticks") )) ] ||
        fail "$name.wav size"
    max=$(sox "$work/$name.wav" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
    awk -v m="$max" 'BEGIN { exit !(m > 0.05 && m < 0.999) }' || fail "$name peak $max"
done

# Ticks and a fade: 100 ticks, faded from tick 20 on.
"$tool" intro --ticks 100 --fade-at 20 --wav "$work/short.wav" >/dev/null
[ "$(frames_of "$work/short.wav")" -eq "$(frames_for 100)" ] || fail "--ticks length"

# At another rate: the WAV says it, and its frames are the same ticks' time at that rate.
"$tool" intro --ticks 100 --rate 48000 --wav "$work/48k.wav" >/dev/null
[ "$(od -An -tu4 -j24 -N4 "$work/48k.wav" | tr -d ' ')" = 48000 ] || fail "--rate 48000: the WAV's rate"
[ "$(frames_of "$work/48k.wav")" -eq $(( 101 * 48000 * 65536 / 1193182 )) ] || fail "--rate length"

# The listing: TICK REG VALUE, tick 0 for the start, tick 1 plays row 0.
"$tool" intro --ticks 4 --regs >"$work/regs.txt"
grep -qvE '^[0-9]+ [0-9A-F]{2} [0-9A-F]{2}$' "$work/regs.txt" && fail "listing format"
[ "$(head -1 "$work/regs.txt")" = "0 01 00" ] || fail "first write"
grep -q '^0 01 20$' "$work/regs.txt" || fail "waveform select at the start"
grep -qE '^1 B[0-8] [23][0-9A-F]$' "$work/regs.txt" || fail "row 0 on tick 1"
[ "$(cut -d' ' -f1 "$work/regs.txt" | sort -n | tail -1)" -le 4 ] || fail "ticks beyond 4"
# The fade shows in the listing as level writes on every tick after the call.
"$tool" intro --ticks 90 --fade-at 10 --regs | awk '$1 >= 11 && $1 <= 73 && $2 == "43" {print $1}' |
    sort -u | wc -l | grep -qx 63 || fail "fade writes"

# A module file works like the built-in one.
"$tool" intro --ticks 50 --regs >"$work/a.txt"
"$build/tools/hscrender/hscrender" "$2/assets/intro.hsc" --ticks 50 --regs >"$work/b.txt"
cmp -s "$work/a.txt" "$work/b.txt" || fail "module file and built-in song differ"

# Refusals: usage errors exit 2, an unreadable song 1.
for args in "" "--regs" "intro --ticks" "intro --ticks 0" "intro --ticks x" "intro --fade-at -1" \
            "intro form" "intro --loud" "intro --rate 0" "intro --rate 1000000"; do
    set +e; "$tool" $args >/dev/null 2>&1; code=$?; set -e
    [ $code -eq 2 ] || fail "'$args' gave $code"
done
set +e; "$tool" "$work/missing.hsc" --regs >/dev/null 2>&1; code=$?; set -e
[ $code -eq 1 ] || fail "a missing file gave $code"
echo "hscrender: ok"
