#!/usr/bin/env bash
# The bytes the Windows terminal host writes, read through the same model of the screen as the
# Linux program's: the host on pipes under wine (terminal_on_pipes.exe) against the Linux
# program in a pseudo-terminal, the same keys into each (terminal_screens.py). Wine's console
# cannot show the page itself: it keeps terminal sequences as text.
#   $1 the Windows build, $2 the sources, $3 a native build of the same sources
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
. "$src/tests/support/skips.bash"
need wine
[ -n "${3:-}" ] && [ -x "$3/programs/ravivozu" ] ||
    skip "no native build's ravivozu to compare with (RAVIVOZU_NATIVE_BUILD)"
native=$(cd "$3" && pwd)
work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=${WINEDEBUG--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES-mscoree,mshtml=}
finish() {
    timeout 60 wineserver -w || true
    rm -rf "$work"
}
trap finish EXIT
python3 "$src/tests/windows/terminal_screens.py" "$native/programs/ravivozu" \
    "$build/tests/terminal_on_pipes.exe" "$work"
