#!/bin/bash
# A real terminal that shrinks below 80x25 and grows back, and a run ended by SIGTERM or SIGHUP:
# the notice, the page again, exit codes 143 and 129, and the terminal back in canonical mode.
. "$(dirname "$0")/common.bash"
. "$(dirname "$0")/terminal_lib.bash"

# Sends signal $1 to the run, which must end with exit code $2 and give the terminal back.
signal_run() {
    local pid code
    pid=$(term_pid) || fail "no process"
    kill -"$1" "$pid"
    code=$(term_wait_exit 5) || fail "SIG$1 did not end the run"
    [ "$code" = "$2" ] || fail "exit code $code after SIG$1, not $2"
    term_check_modes || fail "terminal modes after SIG$1"
}

term_start "$bin"
term_wait_page || fail "no picture"
tmux -L "$term_sock" resize-window -t run -x 60 -y 20
term_wait_for '80 x 25' 5 || fail "no notice in a 60x20 terminal"
[ "$(term_screen | grep -c '[^ ]')" -le 3 ] || fail "more than the notice in a 60x20 terminal"
tmux -L "$term_sock" resize-window -t run -x 100 -y 30
term_wait_page 5 || fail "the page did not come back at 100x30"
signal_run TERM 143

term_start "$bin"
term_wait_page || fail "no picture"
signal_run HUP 129
echo "ok: resize notice, SIGTERM 143, SIGHUP 129, terminal restored"

# Stopped from outside and continued: the terminal is the shell's while stopped, and the page
# comes back after.
term_start "$bin"
term_wait_page || fail "no picture"
pid=$(term_pid) || fail "no process"
tty=$(tmux -L "$term_sock" display -p -t run '#{pane_tty}')
kill -TSTP "$pid"
for ((i = 0; i < 50; i++)); do
    [ "$(ps -o stat= -p "$pid" | cut -c1)" = T ] && break
    sleep 0.1
done
[ "$(ps -o stat= -p "$pid" | cut -c1)" = T ] || fail "SIGTSTP did not stop the run"
stty -a -F "$tty" | grep -qE '(^| )icanon( |$)' || fail "terminal raw while the run is stopped"
[ "$(term_screen | grep -c '[^ ]')" -le 2 ] || fail "the run's screen stayed while stopped"
kill -CONT "$pid"
term_wait_page 5 || fail "the page did not come back after SIGCONT"
stty -a -F "$tty" | grep -qE '(^| )-icanon( |$)' || fail "raw mode not taken back after SIGCONT"
term_keys C-c
code=$(term_wait_exit 5) || fail "Ctrl+C after SIGCONT did not end the run"
[ "$code" = 255 ] || fail "exit code $code after a stop and Ctrl+C"
term_check_modes || fail "terminal modes after a stop"
echo "ok: SIGTSTP gives the terminal back, SIGCONT takes it again"

# A crash signal: the terminal is given back from the handler, then the process dies of it.
term_start "$bin"
term_wait_page || fail "no picture"
signal_run SEGV 139  # death by the signal, after the handler gave the terminal back
[ "$(term_screen | grep -c '[^ ]')" -le 2 ] || fail "the run's screen stayed after the crash"
echo "ok: SIGSEGV restores the terminal and re-raises"
