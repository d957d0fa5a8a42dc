#!/bin/bash
# What the program sends to a real terminal holds no escape sequence but its own, whatever is
# typed, and keeps to 256 colours where the terminal has no truecolor.
. "$(dirname "$0")/common.bash"
. "$(dirname "$0")/terminal_lib.bash"

term_delay=1  # time to start capturing the pane's output before the program starts
term_start env -u TMUX -u COLORTERM TERM=screen-256color "$bin"
raw="$term_work/raw"
tmux -L "$term_sock" pipe-pane -t run -o "cat >> '$raw'"
term_wait_page || fail "no picture"
# Keys that would be control sequences if anything echoed them raw, between Enters that take
# the run on from the intro to wherever typed text is shown.
hostile=$'\e]2;owned\a\e[31m\e[2J\x1bP$q\x1b\\\x9b31m'
for step in 1 2 3; do
    term_keys Enter
    sleep 0.5
    term_keys -l "$hostile"
    term_keys -l 'aé€☺'
    sleep 0.3
done
term_keys C-c
code=$(term_wait_exit) || fail "no exit after Ctrl+C"
[ "$code" = 255 ] || fail "exit code $code"
sleep 0.3
[ -s "$raw" ] || fail "nothing captured"
perl -0777 -ne '
    s/\e\[\?(?:1049|7|25|2004|2026)[hl]//g;
    s/\e\[2[23];0t|\e\]0;RAVIVOZU\e\\//g;  # the window title kept, set and given back
    s/\e\[[0-9;]*[mHJABCDGX]//g;
    s/\r\n//g;  # the line ends of the page left for the shell
    s/[\r\n\x08]//g;  # and the cursor taken to the start of a line, down and back
    if (/([\x00-\x06\x08-\x1f\x7f]|\xc2[\x80-\x9f])/) {
        printf STDERR "stray control byte %vd at %d\n", $1, $-[0];
        exit 1;
    }' "$raw" || fail "the output holds a control sequence of someone else"
grep -q $'\e\\[[0-9;]*38;5;' "$raw" || fail "no 256-colour SGR"
grep -q $'\e\\[[0-9;]*38;2;' "$raw" && fail "truecolor SGR sent to a 256-colour terminal"
term_check_modes || fail "terminal modes"
echo "ok: only the host's own sequences, 256 colours"
