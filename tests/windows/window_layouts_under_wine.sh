#!/usr/bin/env bash
# ravivozu-vga.exe under wine types what a German and a French keyboard type: shifted
# punctuation, AltGr letters, accented letters and dead keys, each answered into the form byte
# for byte (the table is tests/support/window_layouts.bash, the Linux window's too).
#   $1 the Windows build, $2 the sources
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
. "$src/tests/support/skips.bash"
need wine Xvfb
for tool in xdotool setxkbmap python3 import compare; do
    command -v $tool >/dev/null || { echo "FAIL: $tool is missing (dev.sh test installs it)"; exit 1; }
done

. "$src/tests/support/scratch.bash"
keep_scratch_where KEEP_WINDOW_TEST /tmp/wine_layouts_test_kept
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
