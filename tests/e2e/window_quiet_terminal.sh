#!/bin/bash
# ravivozu-vga started from a terminal leaves the libraries' chatter off it (an audio library that
# finds no sound card says so in many lines, NOSOUND or not): the terminal shows nothing of a run
# that ended as runs end, and shows why when the window could not be opened.
#   $1 build directory, $2 source directory
. "$(dirname "$0")/common.bash"
vga=$build/programs/ravivozu-vga
. "$(dirname "$0")/terminal_lib.bash"
[ -x "$vga" ] || fail "no binary at $vga"
need Xvfb xdotool

work=$(mktemp -d)
xvfb=
cleanup() {
    term_stop
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
exec 5>"$work/display"
Xvfb -displayfd 5 -noreset -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec 5>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
display=:$(cat "$work/display")
# The audio library picks its device as on a user's machine. The GL driver keeps what it
# allocates, which the leak check of a sanitizer build would call ours.
unset SDL_AUDIODRIVER SDL_VIDEODRIVER
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

# Waits for the run's window, then `settle` seconds for the sound device to be opened, and ends
# the run as a desktop's logout does: SIGTERM, which the window takes as its close.
settle=2
end_shown_run() {  # end_shown_run <pid>
    DISPLAY=$display timeout 20 xdotool search --sync --name '^RAVIVOZU' >/dev/null ||
        fail "no window appeared"
    sleep "$settle"
    kill -TERM "$1"
}

# What this machine's libraries say about a run, with standard error in a file; the run from the
# terminal below waits twice as long as they took to say it.
DISPLAY=$display "$vga" NOSOUND </dev/null >/dev/null 2>"$work/said" &
pid=$!
DISPLAY=$display timeout 20 xdotool search --sync --name '^RAVIVOZU' >/dev/null ||
    fail "no window appeared"
start=$(date +%s%N)
for _ in $(seq 100); do [ -s "$work/said" ] && break; sleep 0.1; done
[ -s "$work/said" ] && settle=$((($(date +%s%N) - start) / 500000000 + 1))
kill -TERM "$pid"
wait "$pid"
code=$?
[ "$code" = 255 ] || fail "a run with standard error in a file: exit code $code, not 255"
if [ -s "$work/said" ]; then
    echo "ok: with standard error in a file the libraries said $(wc -l <"$work/said") lines, kept there"
else
    echo "note: the libraries here say nothing, so the terminal's check below shows less"
fi

# The same run from a terminal.
term_start env DISPLAY="$display" "$vga" NOSOUND
trap cleanup EXIT
pid=
for _ in $(seq 100); do
    pid=$(pgrep -P "$(tmux -L "$term_sock" display -p -t run '#{pane_pid}')" -x ravivozu-vga) && break
    sleep 0.1
done
[ -n "$pid" ] || fail "ravivozu-vga did not start in the terminal"
end_shown_run "$pid"
code=$(term_wait_exit) || fail "the run did not end"
[ "$code" = 255 ] || fail "a run from a terminal: exit code $code, not 255"
shown=$(term_screen | grep -v '^ *$')
[ -z "$shown" ] || fail "the terminal shows: $shown"
echo "ok: started from a terminal, the run leaves nothing on it"

# A window that cannot be opened is a failed run: the terminal says why.
term_start env DISPLAY=:65432 "$vga" NOSOUND
trap cleanup EXIT
code=$(term_wait_exit) || fail "the run on a missing display did not end"
[ "$code" = 1 ] || fail "a run on a missing display: exit code $code, not 1"
term_screen | grep -q '^ravivozu: ' ||
    fail "a run on a missing display does not say why: $(term_screen | grep -v '^ *$')"
echo "ok: a window that cannot be opened says why on the terminal, exit 1"
