#!/usr/bin/env bash
# ravivozu-vga.exe under wine types what a German and a French keyboard type: shifted
# punctuation, AltGr letters, accented letters and dead keys, each answered into the form byte
# for byte (the table is tests/support/window_layouts.bash, the Linux window's too).
#   $1 the Windows build, $2 the sources
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
for tool in wine Xvfb; do
    command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
for tool in xdotool setxkbmap python3 import compare; do
    command -v $tool >/dev/null || { echo "FAIL: $tool is missing (dev.sh test installs it)"; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || continue
        for _ in $(seq 30); do kill -0 "${pids[i]}" 2>/dev/null || break; sleep 0.1; done
    done
    wait 2>/dev/null || true
    [ -n "${KEEP_WINDOW_TEST:-}" ] && cp -r "$work" /tmp/wine_layouts_test_kept
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

. "$src/tests/support/x_display.bash"
. "$src/tests/support/window_layouts.bash"
start_display 1024x768
# A wine server of the prefix that a console program started (with no display) would give this
# window no desktop: the test runs alone, so it waits for that one to end.
wineserver -w
type_on_layouts wine wine "$build/programs/ravivozu-vga.exe" NOSOUND
