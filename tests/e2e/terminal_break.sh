#!/bin/bash
# Ctrl+C in a real terminal: the run ends with "^C" and exit code 255, the terminal is back in
# canonical mode, and the page stays on the screen above the shell.
. "$(dirname "$0")/common.bash"
. "$(dirname "$0")/terminal_lib.bash"

term_start "$bin"
size=$(tmux -L "$term_sock" display -p -t run '#{pane_width}x#{pane_height}')
[ "$size" = 80x25 ] || fail "pane is $size, not 80x25"
# The program has drawn something: some cell other than a space.
term_wait_for '[^ ]' || fail "nothing on the screen"
[ -s "$term_work/exit" ] && fail "the program ended before Ctrl+C: $(cat "$term_work/exit")"
sleep 0.5
# Whatever the libraries print to standard error (the sound libraries do on a machine without
# a sound card) stays off the page.
term_screen | grep -qE 'ALSA|XDG_RUNTIME|rror' && fail "library messages on the page"
term_keys C-c
code=$(term_wait_exit) || fail "no exit after Ctrl+C"
[ "$code" = 255 ] || { term_screen >&2; fail "exit code $code, not 255"; }
term_screen | grep -qF '^C' || fail "no ^C on the screen"
term_check_modes || fail "terminal modes"
term_screen | grep -qE 'ALSA|XDG_RUNTIME|rror' && fail "library messages after a break"
echo "ok: exit 255, ^C shown, terminal restored"
