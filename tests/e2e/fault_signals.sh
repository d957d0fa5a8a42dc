#!/bin/bash
# SIGTERM and SIGHUP in every phase of a run with music (SDL's disk driver standing in for the
# sound card): the intro, the menu, the questions with three answers confirmed, and the exit.
# The run ends at once with 128 + the signal, the terminal is given back, the sound stops with
# the process, and the form holds what was confirmed (the whole form once the exit has begun).
. "$(dirname "$0")/common.bash"
expected="$2/tests/data/forms/coder.frm"
. "$(dirname "$0")/terminal_lib.bash"
. "$(dirname "$0")/fault_lib.bash"
fault_scratch
fault_coder_script >"$work/answers"
# Bytes of the head and the first three question lines of the coder's form.
three_answers=$(head -n 10 "$expected" | wc -c)

for sig in TERM HUP; do
    code=$((128 + $(kill -l "$sig")))
    for phase in intro menu questions exit; do
        dir="$work/$sig-$phase"
        mkdir "$dir"
        {
            echo "run $bin"
            case "$phase" in
                intro) echo "wait 60 Press Enter" ;;
                menu) sed -n '1,3p' "$work/answers" ;;
                questions) sed '/Type your Other Aliases/q' "$work/answers" ;;
                exit) cat "$work/answers"; echo "sleep 1.5" ;;
            esac
            echo "sleep 0.5"
            echo "signal $sig"
            echo "exit 5"
        } >"$work/script"
        audio="$work/$sig-$phase.raw"
        fault_pty "$dir" "$work/script" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio" ||
            fail "$sig in the $phase: the run did not go as scripted"
        what="$sig in the $phase"
        [ "$(cat "$work/exit")" = "EXIT=$code" ] || fail "$what: $(cat "$work/exit"), not EXIT=$code"
        [ "$(cat "$work/modes")" = "icanon echo" ] || fail "$what: terminal left $(cat "$work/modes")"
        [ ! -s "$work/foreign" ] || fail "$what: foreign output: $(head -3 "$work/foreign")"
        # The music played, and nothing plays on once the run is over.
        [ -n "$(tr -d '\0' <"$audio" | head -c 16 | od -An -tx1)" ] ||
            fail "$what: no music was heard before the signal"
        size=$(stat -c %s "$audio")
        sleep 0.5
        [ "$(stat -c %s "$audio")" = "$size" ] || fail "$what: the sound goes on after the end"
        case "$phase" in
            intro | menu)
                [ -z "$(ls -A "$dir")" ] || fail "$what: files: $(ls -A "$dir")"
                ;;
            questions)
                [ "$(ls -A "$dir")" = QRB-APP.FRM ] || fail "$what: files: $(ls -A "$dir")"
                fault_is_prefix "$dir/QRB-APP.FRM" "$expected" &&
                    [ "$(stat -c %s "$dir/QRB-APP.FRM")" -ge "$three_answers" ] ||
                    fail "$what: QRB-APP.FRM does not hold the three confirmed answers"
                ;;
            exit)
                [ "$(ls -A "$dir")" = SK-APP.FRM ] || fail "$what: files: $(ls -A "$dir")"
                cmp -s "$dir/SK-APP.FRM" "$expected" || fail "$what: SK-APP.FRM is not the form"
                ;;
        esac
        echo "ok: $what: exit $code, terminal and sound back, form as confirmed"
    done
done
