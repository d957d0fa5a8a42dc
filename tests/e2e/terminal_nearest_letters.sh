#!/bin/bash
# Letters code page 437 has no byte for are typed as their nearest letters: a Danish and a
# Polish name with typographic quotes and a euro sign reach the form as plain letters.
. "$(dirname "$0")/common.bash"
. "$(dirname "$0")/terminal_lib.bash"
. "$(dirname "$0")/flow_candidate.bash"
. "$(dirname "$0")/form_typist.bash"

term_start env LC_ALL=C.UTF-8 "$bin" NOSOUND
start_coder_form
answer_questions 2
flow_wait_text "Type your Real Name." || fail "third question not shown"
term_keys -l -- 'Søren “Ø” Łukasz €'
flow_wait_text 'Soren "O" Lukasz EUR' || fail "the nearest letters are not shown as typed"
term_keys Enter
flow_wait_text "Type your Other Aliases." || fail "the answer was not taken"
term_keys C-c
term_wait_exit >/dev/null || fail "no exit after Ctrl+C"
line=$(grep -a 'Real Name' "$term_work/QRB-APP.FRM" | tr -d '\r')
[ "$line" = '                              Real Name.:   Soren "O" Lukasz Eur' ] ||
    fail "the form's line reads: $line"
echo "ok: typed as their nearest letters, in the form as: ${line##*:   }"
