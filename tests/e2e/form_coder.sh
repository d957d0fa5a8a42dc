#!/bin/bash
# A coder's whole application typed into the real program as a person would, with accented
# letters, Backspace, Esc and an arrow key: the form named after the abbreviation holds exactly
# the expected bytes, the working file is gone, the credits name the form, and the exit code is 0.
. "$(dirname "$0")/common.bash"
. "$(dirname "$0")/terminal_lib.bash"
. "$(dirname "$0")/flow_candidate.bash"
. "$(dirname "$0")/form_typist.bash"

term_start "$bin" NOSOUND
start_coder_form
answer_questions
code=$(term_wait_exit 60) || fail "no exit after the last answer"
[ "$code" = 0 ] || fail "exit code $code, not 0"
[ -f "$term_work/SK-APP.FRM" ] || fail "no SK-APP.FRM; the folder holds: $(ls "$term_work")"
cmp "$term_work/SK-APP.FRM" "$2/tests/data/forms/coder.frm" || fail "SK-APP.FRM is not coder.frm"
[ -e "$term_work/QRB-APP.FRM" ] && fail "QRB-APP.FRM is still there"
term_screen | grep -qF "Don't forget to send your form (SK-APP.FRM) w/ your sample work..." ||
    fail "no reminder naming SK-APP.FRM"
echo "ok: SK-APP.FRM is byte for byte the expected form, exit 0"
