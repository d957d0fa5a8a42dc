#!/bin/bash
# A candidate whose keys are full of escape sequences (CSI, OSC, DCS, APC, PM, with BEL and ST),
# raw C1 bytes and C1 in UTF-8, typed at the intro, into every answer and during the exit, in a
# terminal whose every byte the test reads: the program writes no sequence but its own host's
# and no control byte the host does not write itself, its pictures included; the form holds only
# printable code-page-437 bytes, the handle exactly the text between the sequences; the run ends
# as always, with the terminal given back.
. "$(dirname "$0")/common.bash"
. "$(dirname "$0")/terminal_lib.bash"
. "$(dirname "$0")/fault_lib.bash"
fault_scratch
mkdir "$work/run"

# Python byte literals: each would act on a terminal if anything echoed it raw.
pieces=(
    "b'\\x1b]0;owned\\x07'" "b'\\x1b]52;c;aGk=\\x1b\\\\'" "b'\\x1b[31m'" "b'\\x1b[2J'"
    "b'\\x1b[?1049l'" "b'\\x1bP\$q m\\x1b\\\\'" "b'\\x9b31m'" "b'\\x9d0;x\\x9c'" "b'\\xc2\\x9b1;1H'"
    "b'\\xc2\\x9d2;y\\xc2\\x9c'" "b'\\x1b_apc\\x1b\\\\'" "b'\\x1b^pm\\x1b\\\\'" "b'\\x90dcs\\x9c'"
    "b'\\x07\\x0b\\x0c\\x0e\\x0f\\x1a\\x1c\\x1d'" "b'\\x1b[6n\\x1b[c\\x1b]11;?\\x07'"
    "b'\\xc2\\x85\\xc2\\x8d\\x85\\x8d'" "b'\\x1b[200~\\x1b]0;x\\x07\\x1b[201~'"
)
{
    echo "run $bin NOSOUND"
    for p in "${pieces[@]}"; do echo "send $p"; done
    echo "wait 60 Press Enter"
    for p in "${pieces[@]}"; do echo "send $p"; done
    echo "send b'\\r'"
    echo "menu 30"
    echo "sleep 0.5"
    echo "send b'\\r'"
    # The handle: text between sequences and control keys; then one piece in every answer, and
    # the abbreviation plain so that the form gets its name.
    echo "row 30 22 Type your Handle."
    echo "send b'N\\x1b]0;owned\\x07e\\x1b[31mo\\x1bP\$q m\\x1b\\\\\\x07\\x0b\\x0c\\x1a!'"
    echo "send b'\\r'"
    i=0
    while IFS=$'\t' read -r question _; do
        case "$question" in '#'* | '' | "Type your Handle.") continue ;; esac
        echo "row 30 22 $question"
        if [[ $question == *Abbreviation* ]]; then
            echo "type sk"
        else
            echo "type 1"
            echo "send ${pieces[i % ${#pieces[@]}]}"
            echo "type 2"
            i=$((i + 1))
        fi
        echo "send b'\\r'"
    done <"$(dirname "$0")/../data/forms/coder.keys"
    echo "wait 30 Thanx for Using"
    for p in "${pieces[@]}"; do echo "send $p"; done
    echo "exit 30"
} >"$work/script"

fault_pty "$work/run" "$work/script" || fail "the run did not go as scripted"
[ "$(cat "$work/exit")" = EXIT=0 ] || fail "$(cat "$work/exit"), not EXIT=0"
[ ! -s "$work/foreign" ] || {
    head -20 "$work/foreign" >&2
    fail "the output holds $(wc -l <"$work/foreign") bytes or sequences the host does not write"
}
[ "$(cat "$work/modes")" = "icanon echo" ] || fail "terminal left as: $(cat "$work/modes")"
form="$work/run/SK-APP.FRM"
[ -f "$form" ] || fail "no SK-APP.FRM; the folder holds: $(ls "$work/run")"
[ "$(wc -l <"$form")" = 38 ] || fail "SK-APP.FRM has $(wc -l <"$form") lines, not 38"
perl -ne 's/\r\n\z//; exit 1 if /[^\x20-\xff]/' "$form" || fail "a control byte in the form"
grep -q $'^ *Handle\\.:   Neo!\r$' "$form" || fail "handle line: $(grep -a 'Handle' "$form")"
grep -aiE 'owned|agk=|apc|\$q' "$form" && fail "the text of a terminal string typed as an answer"
# Every answer kept the digits around its piece (in the longer fields).
[ "$(grep -ac ':   1.*2'$'\r''$' "$form")" -ge 20 ] || fail "answers lost their typed text"
grep -qF "Don't forget to send your form (SK-APP.FRM)" "$work/screen" || fail "no reminder"
echo "ok: $(wc -c <"$work/raw") bytes of output, only the host's own sequences; form clean"
