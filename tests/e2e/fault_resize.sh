#!/bin/bash
# A terminal resized in the middle of the questions: below 80x25 (narrower, shorter, both) the
# notice replaces the page, with the size it has, and keys typed at it are dropped; grown back,
# the whole page is there again, not only what changed meanwhile, and the answer typed before
# the page was hidden is still in its field.
. "$(dirname "$0")/common.bash"
. "$(dirname "$0")/terminal_lib.bash"
. "$(dirname "$0")/fault_lib.bash"
fault_scratch
mkdir "$work/run"
notice="This program needs a terminal of at least 80 x 25."
{
    echo "run $bin NOSOUND NOVGA"
    fault_coder_script | sed '/Type your Handle/q'
    echo "resize 60 20"
    echo "wait 5 $notice"
    echo "wait 5 This one is 60 x 20."
    echo "type Zed"
    echo "send b'\\r'"
    echo "sleep 0.5"
    echo "resize 100 30"  # the page two rows down, in the middle
    echo "row 5 22 General Information"
    echo "row 5 24 Type your Handle."
    echo "type Neo"
    echo "send b'\\r'"
    echo "row 5 24 Type your 2 Letter Abbreviation."
    echo "type sk"
    for size in "79 25" "80 24" "80 25"; do
        echo "resize $size"
        [ "$size" = "80 25" ] || echo "wait 5 $notice"
        [ "$size" = "80 25" ] || echo "type x"
    done
    echo "row 5 20 General Information"
    echo "row 5 21 sk"
    echo "send b'\\r'"
    echo "row 10 22 Type your Real Name."
    echo "answer Neo sk"
    echo "exit 30"
} >"$work/script"
fault_pty "$work/run" "$work/script" || fail "the run did not go as scripted"
[ "$(cat "$work/exit")" = EXIT=0 ] || fail "$(cat "$work/exit"), not EXIT=0"
[ "$(cat "$work/modes")" = "icanon echo" ] || fail "terminal left $(cat "$work/modes")"
[ ! -s "$work/foreign" ] || fail "foreign output: $(head -3 "$work/foreign")"
form="$work/run/SK-APP.FRM"
[ -f "$form" ] || fail "no SK-APP.FRM; the folder holds: $(ls "$work/run")"
[ "$(wc -l <"$form")" = 38 ] || fail "SK-APP.FRM has $(wc -l <"$form") lines, not 38"
grep -q $'^ *Handle\\.:   Neo\r$' "$form" || fail "the handle is not the one typed on the page"
grep -q $'^ *2 Letter Abbreviation\\.:   Sk\r$' "$form" || fail "the abbreviation is lost"
echo "ok: notice below 80x25, the whole page back, the keys typed meanwhile dropped"
