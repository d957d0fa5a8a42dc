#!/usr/bin/env bash
# Figures of the window on an X server of its own (Xvfb): the window benchmarks of
# ravivozu_bench, then the processor the real program uses, measured from outside over a few
# seconds, while its intro's prompt animates and while its menu waits for a key.
#   bench/window_bench.sh BUILD_DIR [SECONDS]     (a Release build gives the figures to quote)
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR [SECONDS]}" && pwd)
seconds=${2:-5}
command -v Xvfb >/dev/null || { echo "Xvfb is not installed"; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
    local i
    # The programs first, each gone before the X server goes.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || continue
        for _ in $(seq 20); do kill -0 "${pids[i]}" 2>/dev/null || break; sleep 0.1; done
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

exec 5>"$work/display"
Xvfb -displayfd 5 -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
exec 5>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display") SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
for _ in $(seq 100); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done

"$build/bench/ravivozu_bench" --benchmark_filter='Rasterise|Window'

# CPU seconds (user + system) of process $1 so far: every thread, and its audio thread alone
# (the FM chip's emulation, which runs whenever an audio device is open).
cpu_seconds() {
    awk -v hz="$(getconf CLK_TCK)" '{ t += $14 + $15 } END { print t / hz }' /proc/"$1"/task/*/stat
}
audio_seconds() {
    local t sum=0
    for t in /proc/"$1"/task/*; do
        case "$(cat "$t/comm")" in SDLAudio*) sum=$((sum + $(awk '{ print $14 + $15 }' "$t/stat"))) ;; esac
    done
    awk -v s="$sum" -v hz="$(getconf CLK_TCK)" 'BEGIN { print s / hz }'
}
measure() {  # $1 what, $2 pid
    local before after audio_before audio_after
    before=$(cpu_seconds "$2")
    audio_before=$(audio_seconds "$2")
    sleep "$seconds"
    after=$(cpu_seconds "$2")
    audio_after=$(audio_seconds "$2")
    awk -v a="$after" -v b="$before" -v aa="$audio_after" -v ab="$audio_before" -v s="$seconds" \
        -v what="$1" 'BEGIN { printf "%-38s %5.1f %% of a core, %5.1f %% of it the audio thread\n",
                              what, (a - b) * 100 / s, (aa - ab) * 100 / s }'
}

(cd "$work" && exec "$build/app/ravivozu-vga" NOSOUND) &
pid=$!
pids+=($pid)
sleep 6  # the intro's prompt is up
measure "ravivozu-vga, intro prompt animating" $pid
command -v xdotool >/dev/null || { echo "xdotool is missing: no figure for the menu"; exit 0; }
wid=$(xdotool search --sync --name '^RAVIVOZU' | head -1)
xdotool windowfocus --sync "$wid" key Return
sleep 4  # the menu has faded in and waits for a key
measure "ravivozu-vga, menu waiting for a key" $pid
