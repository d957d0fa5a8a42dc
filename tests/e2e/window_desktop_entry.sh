#!/usr/bin/env bash
# The desktop entry as a desktop's menu starts it: its Exec line, split into words as launchers
# split it and run with the built programs on PATH from a folder that is not the home folder,
# opens the window, and the form of the run lands in the home folder, none in the folder it was
# started from.
#   $1 build directory, $2 source directory
. "$(dirname "$0")/common.bash"
. "$(dirname "$0")/terminal_lib.bash"
need Xvfb xdotool xwininfo
. "$src/tests/support/scratch.bash"

exec_line=$(sed -n 's/^Exec=//p' "$src/programs/org.quorbel.Ravivozu.desktop")
read -ra command <<<"$exec_line"
[ "${command[0]:-}" = ravivozu-vga ] || fail "the desktop entry starts '$exec_line', not ravivozu-vga"

. "$(dirname "$0")/../support/x_display.bash"
start_display 1024x768
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

mkdir "$work/home" "$work/elsewhere"
(cd "$work/elsewhere" && HOME=$work/home PATH=$build/programs:$PATH exec "${command[@]}") \
    </dev/null >"$work/run.out" 2>&1 &
pids+=($!)
wid=$(timeout 20 xdotool search --sync --name '^RAVIVOZU' | head -1) ||
    fail "no window appeared: $(cat "$work/run.out")"
xdotool windowmove --sync "$wid" 0 0 mousemove 100 100
# Enter takes the intro's prompt, then chooses the menu's first kind; the form is on disk from
# the first question on.
for _ in $(seq 60); do
    [ -n "$(ls -A "$work/home")$(ls -A "$work/elsewhere")" ] && break
    xdotool key Return
    sleep 0.5
done
[ -e "$work/home/QRB-APP.FRM" ] ||
    fail "no form in the home folder; home: $(ls "$work/home"), started in: $(ls "$work/elsewhere")"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "the run wrote in the folder it was started from: $(ls "$work/elsewhere")"
echo "ok: the desktop entry's '$exec_line', started elsewhere, writes its form in the home folder"
