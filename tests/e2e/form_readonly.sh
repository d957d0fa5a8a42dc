#!/bin/bash
# A candidate in a folder where nothing may be written: the run goes to its end all the same,
# the credits say why the form was not saved, the form is printed after the run, and the exit
# code is 1. Run as root, the program itself runs as nobody, since root may write anywhere.
. "$(dirname "$0")/common.bash"
. "$(dirname "$0")/terminal_lib.bash"
. "$(dirname "$0")/flow_candidate.bash"
. "$(dirname "$0")/form_typist.bash"

wrapper=$(mktemp)
trap 'rm -f "$wrapper"' EXIT
if [ "$(id -u)" = 0 ]; then
    as_user='setpriv --reuid=65534 --regid=65534 --clear-groups'
else
    as_user=''
fi
# The program starts in a folder it may enter and read but not write to.
printf '#!/bin/sh\nmkdir ro && chmod 555 ro && chmod 711 . && cd ro || exit 99\nexec %s "%s" NOSOUND\n' \
    "$as_user" "$bin" >"$wrapper"
chmod 755 "$wrapper"

term_start "$wrapper"
trap 'chmod 755 "$term_work/ro" 2>/dev/null; term_stop; rm -f "$wrapper"' EXIT
start_coder_form
answer_questions
code=$(term_wait_exit 60) || fail "no exit after the last answer"
history=$(tmux -L "$term_sock" capture-pane -p -t run -S -200)
echo "$history" | grep -qF " ■ QRB-APP.FRM not saved (Permission denied), your form is below." ||
    { echo "$history" >&2; fail "no line saying why the form was not saved"; }
[ "$code" = 1 ] || fail "exit code $code, not 1"
echo "$history" | grep -qF "Don't forget to send" && fail "a reminder of a form that is not there"
echo "$history" | grep -qF "2 Letter Abbreviation.:   Sk" || fail "the form is not printed"
echo "$history" | grep -qF "Street Address.:   StraßE 5" || { echo "$history" >&2; fail "accents of the printed form"; }
echo "$history" | grep -qxF "<EOF>" || fail "the printed form has no end"
[ -z "$(ls -A "$term_work/ro")" ] || fail "files were written: $(ls -A "$term_work/ro")"
echo "ok: form not saved, said so, printed it, exit 1"
