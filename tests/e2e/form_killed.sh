#!/bin/bash
# A run that ends in the middle of the questions keeps every confirmed answer in QRB-APP.FRM:
# once killed outright (a crash), once by closing its terminal.
. "$(dirname "$0")/common.bash"
expected="$2/tests/data/forms/coder.frm"
. "$(dirname "$0")/terminal_lib.bash"
. "$(dirname "$0")/flow_candidate.bash"
. "$(dirname "$0")/form_typist.bash"

# Six answers confirmed, the seventh half typed: the head, the divider, six question lines and
# the start of the seventh.
partial=$( (head -n 13 "$expected"; printf '                            City, State.:   ') | od -An -tx1)

for ending in crash hang-up; do
    term_start "$bin" NOSOUND
    start_coder_form
    answer_questions 6
    flow_wait_text "Type your City, State." || fail "seventh question not shown"
    type_keys "münch"
    flow_wait_text "münch" || fail "typing not shown"
    pid=$(term_pid) || fail "no program running"
    if [ "$ending" = crash ]; then
        kill -KILL "$pid"
    else
        tmux -L "$term_sock" kill-server
    fi
    for ((i = 0; i < 50 && $(kill -0 "$pid" 2>/dev/null && echo 1 || echo 0); i++)); do sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && fail "$ending: the program is still running"
    [ -f "$term_work/QRB-APP.FRM" ] || fail "$ending: no QRB-APP.FRM"
    [ "$(od -An -tx1 "$term_work/QRB-APP.FRM")" = "$partial" ] || {
        cat -A "$term_work/QRB-APP.FRM" >&2
        fail "$ending: QRB-APP.FRM does not hold the six confirmed answers"
    }
    term_stop
    echo "ok: $ending left the six confirmed answers in QRB-APP.FRM"
done
