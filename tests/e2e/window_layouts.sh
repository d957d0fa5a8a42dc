#!/usr/bin/env bash
# The window types what a German and a French keyboard type: shifted punctuation, AltGr letters,
# accented letters and dead keys, each answered into the form byte for byte (the table is
# tests/support/window_layouts.bash, the Windows window's under wine too).
#   $1 build directory, $2 source directory
set -euo pipefail
. "$(dirname "$0")/common.bash"
need Xvfb xdotool setxkbmap python3 import compare

. "$src/tests/support/scratch.bash"

. "$src/tests/support/x_display.bash"
. "$src/tests/support/window_layouts.bash"
start_display 1024x768
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
# The GL driver behind the window keeps what it allocates (see window_under_xvfb.sh).
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
type_on_layouts linux "$build/programs/ravivozu-vga" NOSOUND
