#!/usr/bin/env bash
# ravivozu.exe in a console under wine, started as a candidate starts it from a prompt in a
# terminal: a whole coder application typed at its keys gives coder.frm byte for byte and exit 0,
# with keys typed while the console was made smaller than the page dropped; Ctrl+C at the menu
# ends the run with 255. After each, the console's modes, code pages, window
# title and cursor are as they were before it. Started alone in its console, as a double-click
# starts it, a run skipped at the menu leaves the credits until a key is pressed. The keys reach the program as the console's key
# events, as on Windows. Wine's console keeps the program's terminal sequences as text in its
# buffer and wraps on them, so what the terminal shows is not the page: each answer is typed
# once the working form holds its question, and the screen is only looked at for the prompt and
# the menu, whose words come through.
#   $1 the Windows build, $2 the sources
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
. "$src/tests/support/skips.bash"
need wine tmux
export LC_ALL=C.UTF-8
work=$(mktemp -d)
sock=ravivozu-wine-$$
# A prefix of the test's own: wine's server for a console on a terminal keeps a desktop with no
# display, which a window test sharing the server could not draw on. The test waits for its
# server to end.
export WINEPREFIX="$work/prefix" WINEDEBUG=${WINEDEBUG--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES-mscoree,mshtml=}
finish() {
    tmux -L "$sock" kill-server 2>/dev/null || true
    timeout 60 wineserver -w || true
    rm -rf "$work"
}
trap finish EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }
exe=$(windows_path "$build/programs/ravivozu.exe")

# A run in a terminal of 80x25 of its own, in a folder of its own; the console checker's own
# exit code (0: the console was given back as it was) goes to the folder's "done". A run alone
# in its console is started without the checker, its own exit code in "done".
start() {  # start <name> [alone]
    local run="wine $(printf %q "$build/tests/console_check.exe") report.txt $(printf %q "$exe")"
    [ "${2:-}" = alone ] && run="wine $(printf %q "$build/programs/ravivozu.exe")"
    mkdir "$work/$1"
    printf 'set -g status off\nset -sg escape-time 0\n' >"$work/tmux.conf"
    tmux -L "$sock" -f "$work/tmux.conf" new-session -d -s "$1" -x 80 -y 25 \
        "cd $(printf %q "$work/$1") && $run NOSOUND 2>>$(printf %q "$work/wine.log"); echo \$? >done"
}
keys() { tmux -L "$sock" send-keys -t "$1" "${@:2}"; }
screen() { tmux -L "$sock" capture-pane -p -t "$1"; }
wait_screen() {  # wait_screen <name> <text> <seconds>
    local i
    for ((i = 0; i < $3 * 10; i++)); do
        screen "$1" | grep -qF -- "$2" && return 0
        sleep 0.1
    done
    fail "$1: no '$2' on the screen in $3 s: $(screen "$1")"
}
# The question is asked once the working form ends in its head, "<question>:   ".
wait_question() {  # wait_question <name> <head>
    local form="$work/$1/QRB-APP.FRM" end="$2:   " i
    for ((i = 0; i < 300; i++)); do
        [ -f "$form" ] && [ "$(tail -c ${#end} "$form")" = "$end" ] && return 0
        sleep 0.1
    done
    fail "$1: the question '$2' was not asked; the form ends in: $(tail -c 200 "$form" 2>&1);" \
        "the screen: $(screen "$1")"
}
wait_done() {  # wait_done <name> <seconds>
    local i
    for ((i = 0; i < $2 * 10; i++)); do
        [ -s "$work/$1/done" ] && return 0
        sleep 0.1
    done
    fail "$1: the run did not end; the screen: $(screen "$1")"
}
# The menu takes keys once its own bar is drawn over the picture's lettering: the highlighted
# item on blue. (Keys pressed while it fades in are dropped.)
to_menu() {
    local i
    wait_screen "$1" "PRESS ENTER" 60
    keys "$1" Enter
    for ((i = 0; i < 300; i++)); do
        tmux -L "$sock" capture-pane -e -p -t "$1" |
            grep -qE $'48;2;0;0;170m( |\e\\[[0-9;]*m)*APPLY AS CODER' && sleep 0.5 && return 0
        sleep 0.1
    done
    fail "$1: no menu: $(screen "$1")"
}
# The keys file's answers typed into the coder's console, as the Linux tests type them.
. "$src/tests/e2e/form_typist.bash"
term_keys() { keys coder "$@"; }
typing_pause=0.05
# The console checker resizes the console and sends the program its size event.
resize() {  # resize <name> <columns> <rows>
    local i
    printf '%s %s\n' "$2" "$3" >"$work/$1/resize.new"
    mv "$work/$1/resize.new" "$work/$1/resize"
    for ((i = 0; i < 50; i++)); do
        [ -e "$work/$1/resize" ] || break
        sleep 0.1
    done
    [ -e "$work/$1/resize" ] && fail "$1: the console was not resized"
    sleep 1
}
given_back() {  # given_back <name> <exit code>
    [ "$(cat "$work/$1/done")" = 0 ] || fail "$1: the console was not given back: $(cat "$work/$1/report.txt")"
    grep -qx "exit $2" "$work/$1/report.txt" || fail "$1: $(cat "$work/$1/report.txt"), not exit $2"
}

start coder
start break
start alone alone
to_menu break
keys break C-c
# A console that is the program's alone closes with it: the page left at the end waits for a
# key (the window Windows opens for a double-click).
to_menu alone
keys alone Escape
wait_screen alone "Press a key to close this window." 60
screen alone | grep -qF " ■ Quitting ya' back to DOS." || fail "alone: no credits: $(screen alone)"
sleep 1
[ -s "$work/alone/done" ] && fail "alone: the run ended before a key was pressed"
keys alone -l x
wait_done alone 10
[ "$(cat "$work/alone/done")" = 0 ] || fail "alone: exit $(cat "$work/alone/done"), not 0"
echo "ok: alone in its console, the run leaves its credits there until a key is pressed, exit 0"
to_menu coder
# The choice starts the working form. An Enter the menu dropped while it was still fading in
# (wine is slow to start) is pressed again.
for ((i = 0; i < 6; i++)); do
    keys coder Enter
    for ((j = 0; j < 50; j++)); do
        [ -f "$work/coder/QRB-APP.FRM" ] && break 2
        sleep 0.1
    done
done
while IFS=$'\t' read -r question answer; do
    case "$question" in '#'* | '') continue ;; esac
    wait_question coder "${question#Type your }"
    # Keys typed while the console is smaller than the page are dropped; once it is large
    # enough again, the question goes on where it was.
    if [ "$question" = "Type your Handle." ]; then
        resize coder 60 20
        keys coder -l zz
        sleep 1
        resize coder 80 25
    fi
    type_keys "$answer"
done <"$keys_file"
wait_done break 20
given_back break 255
echo "ok: Ctrl+C at the menu ends the run with 255, the console given back"
wait_done coder 60
given_back coder 0
cmp "$work/coder/SK-APP.FRM" "$src/tests/data/forms/coder.frm" ||
    fail "SK-APP.FRM is not coder.frm: $(ls "$work/coder")"
echo "ok: a whole coder application typed at the console's keys gives coder.frm, exit 0," \
    "the keys typed while the console was too small dropped, the console given back"
