#!/bin/bash
# Text pasted into a real terminal is typed into the field whole, beyond the 15 keys the BIOS
# buffer holds, with its accents turned into code page 437, the escape sequences and controls
# inside it doing nothing, and its line breaks typed as spaces.
. "$(dirname "$0")/common.bash"
. "$(dirname "$0")/terminal_lib.bash"
. "$(dirname "$0")/flow_candidate.bash"
. "$(dirname "$0")/form_typist.bash"

term_start "$bin" NOSOUND
start_coder_form
flow_wait_text "Type your Handle." || fail "no first question"
tmux -L "$term_sock" set-buffer -- $'Zoë Straße\e[A\x03\x7f-Müller'
tmux -L "$term_sock" paste-buffer -p -t run
flow_wait_text "Zoë Straße-Müller" 10 || fail "the paste did not arrive whole"
[ -s "$term_work/exit" ] && fail "a Ctrl+C inside the paste ended the run"
term_keys Enter
flow_wait_text "Type your 2 Letter Abbreviation." || fail "no second question"
term_keys -l sk
term_keys Enter
flow_wait_text "Type your Real Name." || fail "no third question"

# Several lines pasted into one answer: one line of text, confirmed only by Enter; the break
# the last line ends with adds nothing.
tmux -L "$term_sock" set-buffer -- $'John\nO\'Brien\r\nthe Third\n'
tmux -L "$term_sock" paste-buffer -p -t run
flow_wait_text "John O'Brien the Third" 10 || fail "the lines of the paste are not one answer"
sleep 0.5
term_screen | grep -qiF "Type your Real Name." || fail "a line break of the paste confirmed it"
term_keys Enter
flow_wait_text "Type your Other Aliases." || fail "Enter after the paste did not confirm it"
term_keys C-c
code=$(term_wait_exit) || fail "no exit after Ctrl+C"
[ "$code" = 255 ] || fail "exit code $code"
grep -qi $'^ *Real Name\\.:   John O\'Brien The Third\r$' "$term_work/QRB-APP.FRM" ||
    fail "the pasted answer in the form: $(grep -a 'Real Name' "$term_work/QRB-APP.FRM")"
echo "ok: a bracketed paste of 17 characters typed whole, its controls ignored; a paste of" \
    "three lines one answer"
