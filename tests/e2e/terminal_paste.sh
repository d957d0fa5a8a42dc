#!/bin/bash
# Text pasted into a real terminal is typed into the field whole, beyond the 15 keys the BIOS
# buffer holds, with its accents turned into code page 437 and the escape sequences, line ends
# and controls inside it doing nothing.
set -u
bin="$(cd "$1" && pwd)/app/ravivozu"
. "$(dirname "$0")/terminal_lib.bash"
. "$(dirname "$0")/flow_candidate.bash"
. "$(dirname "$0")/form_typist.bash"
[ -x "$bin" ] || fail "no binary at $bin"

term_start "$bin" NOSOUND
start_coder_form
flow_wait_text "Type your Handle." || fail "no first question"
tmux -L "$term_sock" set-buffer -- $'Zoë Straße\e[A\x03\x7f-Müller'
tmux -L "$term_sock" paste-buffer -p -t run
flow_wait_text "Zoë Straße-Müller" 10 || fail "the paste did not arrive whole"
[ -s "$term_work/exit" ] && fail "a Ctrl+C inside the paste ended the run"
term_keys C-c
code=$(term_wait_exit) || fail "no exit after Ctrl+C"
[ "$code" = 255 ] || fail "exit code $code"
echo "ok: a bracketed paste of 17 characters typed whole, its controls ignored"
