#!/bin/bash
# Started with no terminal at all and no display (a door program with its input at its end,
# closed, or a pipe): the program is a door on its standard output, ends with 255 as soon as
# its input has ended, and gives the caller's screen back as it found it. Handed a terminal that is not its controlling one, whose
# line then drops: the keys sent before the drop still count, the run ends with 255 at once, and
# the form holds every confirmed answer.
. "$(dirname "$0")/common.bash"
expected="$2/tests/data/forms/coder.frm"
. "$(dirname "$0")/terminal_lib.bash"
. "$(dirname "$0")/fault_lib.bash"
fault_scratch

for input in null closed pipe; do
    dir="$work/$input"
    mkdir "$dir"
    (
        cd "$dir" || exit 99
        unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
        case "$input" in
            null) timeout 20 "$bin" NOSOUND </dev/null ;;
            closed) timeout 20 "$bin" NOSOUND <&- ;;
            pipe) printf '\r\r\x1b' | timeout 20 "$bin" NOSOUND ;;
        esac
    ) >"$work/$input.out" 2>"$work/$input.err"
    code=$?
    [ "$code" = 255 ] || fail "stdin $input: exit code $code, not 255"
    [ -z "$(grep -v '^ALSA lib' "$work/$input.err")" ] ||
        fail "stdin $input: said: $(grep -v '^ALSA lib' "$work/$input.err" | head -3)"
    head -c 8 "$work/$input.out" | grep -qF $'\e[?7l' ||
        fail "stdin $input: the output does not take a screen: $(head -c 40 "$work/$input.out" | cat -v)"
    # The line wrap is given back at the end.
    tail -c 40 "$work/$input.out" | grep -qF $'\e[?7h' ||
        fail "stdin $input: the screen is not given back: $(tail -c 40 "$work/$input.out" | cat -v)"
    case "$input" in
        pipe) ;;  # the keys may reach the menu and start a form
        *) [ -z "$(ls -A "$dir")" ] || fail "stdin $input: files: $(ls -A "$dir")" ;;
    esac
    echo "ok: stdin $input, no display: a door on standard output, exit 255, screen given back"
done

# The line drops right after a burst of keys that holds the third answer and its Enter, all
# of them read together with the drop.
mkdir "$work/drop"
{
    echo "run -detached $bin NOSOUND NOVGA"
    fault_coder_script | sed '/Type your Real Name/q'
    # One read's worth: the answer, Enter, and keys for the field after, then the drop.
    echo "send b'JOHN\\r' + b'y' * 4091"
    echo "hangup"
    echo "exit 5"
} >"$work/script"
fault_pty "$work/drop" "$work/script" || fail "line drop: the run did not go as scripted"
[ "$(cat "$work/exit")" = EXIT=255 ] || fail "line drop: $(cat "$work/exit"), not EXIT=255"
[ "$(ls -A "$work/drop")" = QRB-APP.FRM ] || fail "line drop: files: $(ls -A "$work/drop")"
# The two answers before and the third as typed, perhaps with the fourth question's start.
{
    head -n 9 "$expected"
    printf '%30sReal Name.:   John\r\n' ''
} >"$work/want"
printf '%26sOther Aliases.:   ' '' >>"$work/want-next"
cat "$work/want" "$work/want-next" >"$work/want-most"
fault_is_prefix "$work/drop/QRB-APP.FRM" "$work/want-most" &&
    [ "$(stat -c %s "$work/drop/QRB-APP.FRM")" -ge "$(stat -c %s "$work/want")" ] || {
    cat -A "$work/drop/QRB-APP.FRM" >&2
    fail "line drop: QRB-APP.FRM does not hold the three answers"
}
echo "ok: line drop: the keys before it count, exit 255, three answers kept"
