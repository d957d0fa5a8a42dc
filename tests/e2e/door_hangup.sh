#!/bin/bash
# The caller hangs up in each phase: at the intro's prompt, at the menu, after the third answer,
# at the credits, and after a key typed at the exit picture (which the program never reads); on
# a telnet socket (closed by the client) and on a pseudo-terminal (its master
# side closed: SIGHUP). The run ends within a second each time, and after the third answer the
# form holds exactly the answers confirmed (and the question asked next, as it is written when
# it is asked).
. "$(dirname "$0")/common.bash"
. "$(dirname "$0")/door_lib.bash"
fault_scratch
{
    head -n 10 "$door_form"
    printf '%26sOther Aliases.:   ' ''
} >"$work/three-answers"

pids=()
for mode in socket pty; do
    for phase in intro menu question3 exit exit-key; do
        door_call "$mode-$phase" --keys "$door_keys" --hangup "$phase" "$mode" "$bin" NOSOUND NOVGA &
        pids+=($!)
    done
done
for pid in "${pids[@]}"; do wait "$pid" || fail "a run did not reach its hang-up"; done

for mode in socket pty; do
    # A closed socket is the end of the input; a terminal that hangs up sends SIGHUP.
    want=255
    [ $mode = pty ] && want=129
    for phase in intro menu question3 exit exit-key; do
        name=$mode-$phase
        [ "$(door_field "$name" exit)" = $want ] ||
            fail "$name: exit $(door_field "$name" exit), not $want"
        awk -v s="$(door_field "$name" after)" 'BEGIN { exit !(s < 1.0) }' ||
            fail "$name: the run ended $(door_field "$name" after) s after the hang-up"
        files=$(ls -A "$work/$name" | grep -v door32.sys)
        case $phase in
            question3)
                [ "$files" = QRB-APP.FRM ] || fail "$name: files $files"
                cmp -s "$work/$name/QRB-APP.FRM" "$work/three-answers" ||
                    fail "$name: QRB-APP.FRM does not hold the three answers"
                ;;
            exit*) [ "$files" = SK-APP.FRM ] || fail "$name: files $files" ;;
            *) [ -z "$files" ] || fail "$name: files $files" ;;
        esac
        echo "ok: $name: exit $want, $(door_field "$name" after) s after the hang-up"
    done
done
