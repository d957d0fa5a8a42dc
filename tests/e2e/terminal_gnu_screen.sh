#!/bin/bash
# A run inside GNU screen as Debian sets it up, with no alternate screen: Ctrl+Z leaves the
# shell a clean screen and `fg` brings the picture back; a run that ends leaves its credits once,
# not the page's and the printed ones both.
. "$(dirname "$0")/common.bash"
. "$(dirname "$0")/terminal_lib.bash"
. "$(dirname "$0")/flow_candidate.bash"
need screen

term_setup
printf 'altscreen off\nstartup_message off\n' >"$term_work/screenrc"
printf 'PS1="$ "\ncd %q || exit 1\n' "$term_work" >"$term_work/rc"
export SCREENDIR="$term_work/screens"
mkdir -m 700 "$SCREENDIR"
term_session "screen -c $term_work/screenrc bash --noprofile --rcfile $term_work/rc -i"
term_wait_match F '$' 10 || fail "no shell prompt in GNU screen"
term_keys -l -- "$(printf '%q ' "$bin" NOSOUND)"
term_keys Enter
term_wait_page 10 || fail "no picture in GNU screen"

# The intro's pictures are drawn in block characters; none may stay behind for the shell.
term_keys C-z
term_wait_for 'Stopped' 5 || fail "Ctrl+Z did not stop the run"
term_screen | grep -q '[█▄▀▓▒░]' && fail "the picture stays on the shell's screen: $(term_screen)"
[ "$(term_screen | grep '[^ ]' | tail -1 | sed 's/ *$//')" = '$' ] ||
    fail "the shell's prompt is not on its screen while stopped"
term_keys -l fg
term_keys Enter
term_wait_page 5 || fail "no picture after fg"

flow_wait_text "Press Enter" 60 || fail "no prompt to press Enter"
term_keys Enter
flow_wait_text "Apply as Coder" 30 || fail "no menu"
sleep 2
term_keys Escape
term_wait_for '^\$ *$' 40 || fail "no shell prompt after the run"
credits=$(term_screen | grep -ciF "Thanx for Using")
[ "$credits" -eq 1 ] || fail "the credits are on the screen $credits times: $(term_screen)"
term_screen | grep -q '[█▄▀▓]' && fail "the exit picture stays under the credits: $(term_screen)"
echo "ok"
