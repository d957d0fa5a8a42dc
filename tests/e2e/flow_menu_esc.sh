#!/bin/bash
# Esc on the menu of the real program: no question is asked, an older working form is left as
# it was and no form is made, the credits have no reminder, and the run ends with exit code 0.
. "$(dirname "$0")/common.bash"
. "$(dirname "$0")/terminal_lib.bash"
. "$(dirname "$0")/flow_candidate.bash"

for options in "" NOVGA; do
    term_delay=1  # time to put the older form in place before the program starts
    # shellcheck disable=SC2086
    term_start "$bin" NOSOUND $options
    printf 'an older form\r\n' >"$term_work/QRB-APP.FRM"
    flow_to_menu
    term_keys Right
    sleep 0.2
    term_keys Escape
    code=$(term_wait_exit 60) || fail "$options: no exit after Esc"
    [ "$code" = 0 ] || fail "$options: exit code $code, not 0"
    [ "$(cat "$term_work/QRB-APP.FRM")" = $'an older form\r' ] || fail "$options: QRB-APP.FRM changed"
    forms=$(cd "$term_work" && ls -- *.FRM)
    [ "$forms" = QRB-APP.FRM ] || fail "$options: forms in the folder: $forms"
    flow_check_credits || fail "$options: credits"
    term_check_modes || fail "$options: terminal modes"
    echo "ok: ${options:-VGA}: Esc on the menu, no form, six credit lines, exit 0"
    term_stop
done
