#!/bin/bash
# A coder's whole form typed in a terminal, five times in one folder, while a process of the same
# user renames a symbolic link, a pipe and a file over the final name SK-APP.FRM in a loop (as a
# script that files forms might, or one that means harm), beside an older form of that name. Each
# run's exit names the file that holds its form (the final name, which the loop may take from it
# at once, or the next of its stem), or says that where it went is not known, prints the form
# after the run and gives exit code 1. No reminder names a working name or a numbered name that
# does not hold that run's form, and no working file is left behind.
. "$(dirname "$0")/common.bash"
expected="$2/tests/data/forms/coder.frm"
. "$(dirname "$0")/terminal_lib.bash"
. "$(dirname "$0")/fault_lib.bash"
fault_scratch
fault_coder_script >"$work/answers"
dir=$work/forms
mkdir "$dir"
printf 'older\r\n' >"$dir/SK-APP.FRM"

(
    cd "$dir" || exit 1
    while [ ! -e "$work/stop" ]; do
        ln -sfn /etc/passwd .link && mv -fT .link SK-APP.FRM
        mkfifo .pipe && mv -fT .pipe SK-APP.FRM
        echo swapped >.file && mv -fT .file SK-APP.FRM
    done
) 2>/dev/null &
loop=$!
trap 'touch "$work/stop"; wait $loop; [ -n "${KEEP_FAULT_TEST:-}" ] || rm -rf "$work"' EXIT

fault_wrapper "$work/wrapper" ":" "$bin" NOSOUND NOVGA
lost=0
for run in 1 2 3 4 5; do
    { echo "run $work/wrapper"; cat "$work/answers"; echo "exit 30"; } >"$work/script"
    fault_pty "$dir" "$work/script" || fail "run $run: the run did not go as scripted"
    named=$(sed -n 's/.*send your form (\([^)]*\)) w\/.*/\1/p' "$work/history")
    if [ -n "$named" ]; then
        [ "$(cat "$work/exit")" = EXIT=0 ] || fail "run $run: $(cat "$work/exit") with a reminder"
        # The loop renames over the final name all the time; any other name is the run's alone.
        if [ "$named" != SK-APP.FRM ]; then
            cmp -s "$dir/$named" "$expected" ||
                fail "run $run: the reminder names $named, which does not hold the form"
        fi
        echo "ok: run $run: the reminder names $named"
    else
        grep -qF "Your form's file was moved away, where to is not known: it is below." \
            "$work/history" || { cat "$work/history" >&2; fail "run $run: neither reminder nor reason"; }
        [ "$(cat "$work/exit")" = EXIT=1 ] || fail "run $run: $(cat "$work/exit") for a lost form"
        grep -qx "<EOF>" "$work/history" || fail "run $run: the form is not printed after the run"
        lost=$((lost + 1))
        echo "ok: run $run: its form taken by the loop, said so and printed"
    fi
done
touch "$work/stop"
wait $loop
left=$(cd "$dir" && ls -A | grep -v -e '^SK-' -e '^\.link$' -e '^\.pipe$' -e '^\.file$' | tr '\n' ' ')
[ -z "$left" ] || fail "left in the folder: $left"
echo "ok: five runs beside the loop, $lost of them told their form was taken; nothing left behind"
