#!/usr/bin/env bash
# ravivozu-vga.exe under wine plays the intro's music through SDL's Windows audio (WASAPI, which
# wine hands to ALSA): recorded by ALSA's file plugin in place of a sound card, it is hscrender's
# rendering of the same song at the rate the device took, from the moment the music starts.
#   $1 the Windows build, $2 the sources, $3 the native build (for hscrender)
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
native=${3:+$(cd "$3" && pwd)}
render=$native/tools/hscrender/hscrender
. "$src/tests/support/skips.bash"
need wine Xvfb
[ -x "$render" ] || skip "no native build given"
command -v python3 >/dev/null || { echo "FAIL: python3 is missing (dev.sh test installs it)"; exit 1; }

. "$src/tests/support/scratch.bash"
keep_scratch_where KEEP_SOUND_TEST /tmp/wine_sound_test_kept
fail() {
    echo "FAIL: $*"
    exit 1
}

. "$src/tests/support/x_display.bash"
start_display 1024x768
# A wine server of the prefix that a console program started (with no display) would give this
# window no desktop: the test runs alone, so it waits for that one to end.
wineserver -w

# ALSA's default device, for this run only (its configuration is read from $HOME): whatever
# format wine plays is made 16-bit at the same rate and written to a WAV file, and nothing
# reaches a card. Wine's PulseAudio driver is left out, so that a sound server of the machine
# cannot take the sound instead.
mkdir -p "$work/home" "$work/run"
cat >"$work/home/.asoundrc" <<EOF
pcm.!default {
    type plug
    slave { pcm "recorded"; format S16_LE }
}
pcm.recorded {
    type file
    slave.pcm "null"
    file "$work/recorded.wav"
    format "wav"
}
EOF
# The music's first 8 s: 44-byte header, 4 bytes a frame, at most 48 kHz, after the window's start.
enough=$((44 + 4 * 48000 * 8))
(
    cd "$work/run" || exit
    HOME=$work/home WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winepulse.drv=d" \
        exec wine "$build/programs/ravivozu-vga.exe" </dev/null >"$work/out.txt" 2>"$work/wine.log"
) &
pids+=($!)
for _ in $(seq 600); do
    [ "$(stat -c %s "$work/recorded.wav" 2>/dev/null || echo 0)" -ge $enough ] && break
    kill -0 "${pids[0]}" 2>/dev/null || break
    sleep 0.1
done
[ "$(stat -c %s "$work/recorded.wav" 2>/dev/null || echo 0)" -ge $enough ] ||
    fail "no sound was recorded in 60 s: $(tail -5 "$work/wine.log")"
kill "${pids[0]}"

# The rendering at the recording's rate, compared a tenth of a second at a time, each piece
# looked for in the recording within 30 ms of where the one before it was: wine's audio on a
# busy machine can lose a few milliseconds now and then (seen: 15 ms at the start). The chip's
# sample clock and vibrato began when the device opened rather than with the song, so the
# pieces agree closely, not bit for bit: the test asks that half of them or more differ from
# the music by 12 dB below it or more (16 to 20 dB here; a wrong song gives -2 dB).
rate=$(od -An -tu4 -j24 -N4 "$work/recorded.wav" | tr -d ' ')
"$render" intro --ticks 150 --rate "$rate" --wav "$work/rendered.wav" >/dev/null
python3 - "$work/recorded.wav" "$work/rendered.wav" "$rate" <<'EOF'
import math, struct, sys

def left_channel(path):
    data = open(path, 'rb').read()
    at = 12
    while at + 8 <= len(data):
        chunk, size = data[at:at + 4], struct.unpack('<I', data[at + 4:at + 8])[0]
        if chunk == b'data':
            # The recording's header is written before its length is known: to the file's end.
            body = data[at + 8:]
            body = body[:len(body) // 4 * 4]
            return struct.unpack('<%dh' % (len(body) // 2), body)[0::2]
        at += 8 + size
    sys.exit('FAIL: %s has no data' % path)

recorded, rendered = left_channel(sys.argv[1]), left_channel(sys.argv[2])
rate = int(sys.argv[3])
start = next((i for i, x in enumerate(recorded) if x), None)
if start is None:
    sys.exit('FAIL: the recording is silent')
first = next(i for i, x in enumerate(rendered) if x)
piece = rate // 10
pieces = min(50, (len(rendered) - first) // piece, (len(recorded) - start) // piece - 1)

def distance(n, shift):
    a, b = start + shift + n * piece, first + n * piece
    if a < 0 or a + piece > len(recorded):
        return float('inf')
    return sum(abs(recorded[a + k] - rendered[b + k]) for k in range(0, piece, 4))

def below(n, shift):
    a, b = start + shift + n * piece, first + n * piece
    if a < 0 or a + piece > len(recorded):
        return -99
    music = sum(rendered[b + k] ** 2 for k in range(piece))
    difference = sum((recorded[a + k] - rendered[b + k]) ** 2 for k in range(piece))
    return 10 * math.log10(music / difference) if difference and music else 99

def nearest(n, around, reach, step):
    return min(range(around - reach, around + reach + 1, step), key=lambda s: distance(n, s))

shift, jumps, levels = 0, 0, []
for n in range(pieces):
    found = nearest(n, shift, 40, 1)
    if below(n, found) < 10:
        wide = nearest(n, nearest(n, shift, rate * 3 // 100, 3), 3, 1)
        if below(n, wide) > below(n, found):
            found = wide
    jumps += abs(found - shift) > 2
    shift = found
    levels.append(below(n, shift))
levels.sort()
median = levels[len(levels) // 2] if levels else -99
if pieces < 40 or median < 12:
    sys.exit('FAIL: the recorded sound is not the intro\'s music: %d pieces, the median '
             'piece\'s difference %.1f dB below the music' % (pieces, median))
print('the intro\'s music through wine\'s audio: %.1f s in %d pieces, the median %.1f dB below '
      'the music, %d jumps' % (pieces / 10, pieces, median, jumps))
EOF
