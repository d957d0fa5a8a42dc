#!/bin/bash
# Ctrl+Z from a shell with job control, in the intro and in the middle of an answer: the shell
# has its terminal while the run is stopped, `fg` brings the page back, the intro goes on, the
# answer typed so far is kept, and the form is exactly the one typed.
set -u
bin="$(cd "$1" && pwd)/app/ravivozu"
. "$(dirname "$0")/terminal_lib.bash"
. "$(dirname "$0")/flow_candidate.bash"
. "$(dirname "$0")/form_typist.bash"
[ -x "$bin" ] || fail "no binary at $bin"

# Ctrl+Z, then the shell's own screen and prompt, then `fg` and the page again.
suspend_and_resume() {  # suspend_and_resume <where>
    local pid
    pid=$(term_pid) || fail "no process ($1)"
    term_keys C-z
    term_wait_for 'Stopped' 5 || fail "Ctrl+Z did not stop the run ($1)"
    [ "$(ps -o stat= -p "$pid" | cut -c1)" = T ] || fail "the run is not stopped ($1)"
    [ "$(term_screen | grep '[^ ]' | tail -1 | sed 's/ *$//')" = '$' ] ||
        fail "the shell's prompt is not on its screen while stopped ($1)"
    sleep 1
    term_keys -l fg
    term_keys Enter
    term_wait_page 5 || fail "no page after fg ($1)"
}

term_start_shell "$bin" NOSOUND
term_wait_page 10 || fail "no picture"
suspend_and_resume "in the intro"
flow_to_menu
sleep 0.5
term_keys Enter
flow_wait_text "Type your Handle." || fail "no first question"
term_keys -l "sILENT"
flow_wait_text "sILENT" 5 || fail "the first half of the answer is not shown"
suspend_and_resume "in a question"
flow_wait_text "sILENT" 5 || fail "the answer typed before Ctrl+Z is gone"
flow_wait_text "Type your Handle." 5 || fail "the question changed while stopped"
type_keys " kite{Enter}"
skip=1
while IFS=$'\t' read -r question keys; do
    case "$question" in '#'* | '') continue ;; esac
    if [ "$skip" -gt 0 ]; then
        skip=$((skip - 1))
        continue
    fi
    flow_wait_text "$question" || fail "question '$question' not shown"
    type_keys "$keys"
done <"$keys_file"
term_shell_note_exit 60
code=$(term_wait_exit) || fail "no exit after the last answer"
[ "$code" = 0 ] || fail "exit code $code, not 0"
cmp "$term_work/SK-APP.FRM" "$2/tests/data/forms/coder.frm" || fail "SK-APP.FRM is not coder.frm"
term_check_modes || fail "terminal modes"
echo "ok: Ctrl+Z and fg in the intro and in a question, the form exact"
