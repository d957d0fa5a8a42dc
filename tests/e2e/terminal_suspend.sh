#!/bin/bash
# Ctrl+Z from a shell with job control, in the intro and in the middle of an answer: the shell
# has its terminal while the run is stopped, `fg` brings the page back, the intro goes on, the
# answer typed so far is kept, and the form is exactly the one typed. A run started in the
# background stops before it takes the terminal, goes on in raw mode after `fg`, and ends at
# `kill %1` with the terminal as the shell had it.
. "$(dirname "$0")/common.bash"
. "$(dirname "$0")/terminal_lib.bash"
. "$(dirname "$0")/flow_candidate.bash"
. "$(dirname "$0")/form_typist.bash"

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

# Started with `&`: it stops as it tries to take the terminal (SIGTTOU), and stays stopped.
start_in_background() {
    local pid i
    term_start_shell true
    term_keys -l "$(printf %q "$bin") NOSOUND &"
    term_keys Enter
    for ((i = 0; i < 50; i++)); do
        pid=$(term_pid) && [ "$(ps -o stat= -p "$pid" | cut -c1)" = T ] && return 0
        sleep 0.1
    done
    fail "a run started in the background did not stop"
}

start_in_background
tty=$(tmux -L "$term_sock" display -p -t run '#{pane_tty}')
term_keys -l fg
term_keys Enter
term_wait_page 10 || fail "no page after fg of a run started in the background"
stty -a -F "$tty" | grep -qE '(^| )-icanon( |$)' || fail "not in raw mode after fg"
term_keys C-c
term_shell_note_exit 10
code=$(term_wait_exit) || fail "Ctrl+C after fg did not end the run"
[ "$code" = 255 ] || fail "exit code $code after fg and Ctrl+C, not 255"
term_check_modes || fail "terminal modes after fg and Ctrl+C"

# The shell's kill sends SIGTERM and SIGCONT to a stopped job; giving the terminal back from the
# background must not stop it again.
start_in_background
term_keys -l 'kill %1'
term_keys Enter
for ((i = 0; i < 50; i++)); do
    term_pid >/dev/null || break
    sleep 0.1
done
term_pid >/dev/null && fail "kill %1 did not end a run stopped in the background"
term_keys -l 'wait $!; echo "EXIT=$?" > exit; stty -a > stty'
term_keys Enter
code=$(term_wait_exit) || fail "no exit code after kill %1"
[ "$code" = 143 ] || fail "exit code $code after kill %1, not 143"
term_check_modes || fail "terminal modes after kill %1"
echo "ok: started in the background: fg gives it the terminal, kill %1 ends it"
