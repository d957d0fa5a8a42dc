#!/bin/bash
# A coder's whole form typed where the file system gets in the way: a full disk (a file-size
# limit, also one that takes not a byte), the working name or the final name already taken by a
# folder or a read-only file. The run always goes to its end with the terminal given back; what
# cannot be saved is said, printed after the run and gives exit code 1; a name in use is gone
# round (the next working name, the next name of the final name's stem), and the reminder names
# the file the form is in; nothing that was there before is touched; every answer that reached
# the disk is in order and complete, and a file the disk took nothing of is not left behind.
. "$(dirname "$0")/common.bash"
expected="$2/tests/data/forms/coder.frm"
. "$(dirname "$0")/terminal_lib.bash"
. "$(dirname "$0")/fault_lib.bash"
fault_scratch
chmod 711 "$work"
fault_coder_script >"$work/answers"
unsaved() { echo " ■ $1, your form is below."; }

# The form printed after the run is the whole form, accents and all.
check_printed() {
    grep -qF "2 Letter Abbreviation.:   Sk" "$work/history" &&
        grep -qF "Any Additional Comments? Write'Em...:   Thanx 4 Reading!!" "$work/history" &&
        grep -qF "Street Address.:   StraßE 5" "$work/history" && grep -qx "<EOF>" "$work/history"
}
only_files() { [ "$(cd "$dir" && ls -A | tr '\n' ' ')" = "$1 " ]; }

# name | set-up in the empty folder | as nobody | exit | line after the credits
while IFS='|' read -r name setup as_nobody code line; do
    dir="$work/$name"
    mkdir "$dir"
    (cd "$dir" && eval "$setup") || fail "$name: set-up"
    runner=()
    if [ "$as_nobody" = yes ] && [ ${#fault_as_user[@]} -gt 0 ]; then
        chown -R 65534:65534 "$dir"
        runner=("${fault_as_user[@]}")
    fi
    limit=unlimited
    [ "$name" = disk-full ] && limit=1  # 1024 bytes: the head and a few answers
    [ "$name" = disk-full-at-once ] && limit=0
    fault_wrapper "$work/wrapper" "ulimit -f $limit" "${runner[@]}" "$bin" NOSOUND NOVGA
    { echo "run $work/wrapper"; cat "$work/answers"; echo "exit 30"; } >"$work/script"
    fault_pty "$dir" "$work/script" || fail "$name: the run did not go as scripted"
    [ "$(cat "$work/exit")" = "EXIT=$code" ] || fail "$name: $(cat "$work/exit"), not EXIT=$code"
    [ "$(cat "$work/modes")" = "icanon echo" ] || fail "$name: terminal left $(cat "$work/modes")"
    if [ -n "$line" ]; then
        grep -qxF "$(unsaved "$line")" "$work/history" || {
            cat "$work/history" >&2
            fail "$name: no line saying '$line'"
        }
        check_printed || fail "$name: the form is not printed after the run"
        grep -qF "Don't forget to send" "$work/history" && fail "$name: a reminder of a lost form"
    fi
    taken=QRB-APP.FRM
    [ "${name#final-}" != "$name" ] && taken=SK-APP.FRM
    case "$name" in
        disk-full)
            # Everything up to the limit, in order; the rest only on the terminal.
            [ "$(stat -c %s "$dir/QRB-APP.FRM")" = 1024 ] || fail "$name: QRB-APP.FRM size"
            fault_is_prefix "$dir/QRB-APP.FRM" "$expected" || fail "$name: QRB-APP.FRM not the form's start"
            only_files QRB-APP.FRM || fail "$name: files: $(ls -A "$dir")"
            ;;
        disk-full-at-once)
            # Not a byte taken: no empty file is left as a form.
            [ -z "$(ls -A "$dir")" ] || fail "$name: files: $(ls -A "$dir")"
            ;;
        *-folder)
            [ -d "$dir/$taken" ] && [ "$(cat "$dir/$taken/keep")" = kept ] ||
                fail "$name: the folder $taken was touched"
            ;;&
        *-read-only)
            [ "$(cat "$dir/$taken")" = $'older\r' ] || fail "$name: $taken changed"
            ;;&
        working-* | final-*)
            # The form went round the name in use, and the reminder names where it is.
            form=SK-APP.FRM
            [ "$taken" = SK-APP.FRM ] && form=SK-AP2.FRM
            cmp -s "$dir/$form" "$expected" || fail "$name: $form is not the whole form"
            only_files "$(printf '%s\n' "$taken" "$form" | sort | tr '\n' ' ' | sed 's/ $//')" ||
                fail "$name: files: $(ls -A "$dir")"
            grep -qF "Don't forget to send your form ($form)" "$work/history" ||
                fail "$name: the reminder does not name $form"
            ;;
    esac
    echo "ok: $name: $(cat "$work/exit")${line:+, said '$line'}"
done <<'EOF_CASES'
disk-full|true|no|1|QRB-APP.FRM cut short (File too large)
disk-full-at-once|true|no|1|Form not saved (File too large)
working-folder|mkdir QRB-APP.FRM && echo kept >QRB-APP.FRM/keep|no|0|
working-read-only|printf 'older\r\n' >QRB-APP.FRM && chmod 444 QRB-APP.FRM|yes|0|
final-folder|mkdir SK-APP.FRM && echo kept >SK-APP.FRM/keep|no|0|
final-read-only|printf 'older\r\n' >SK-APP.FRM && chmod 444 SK-APP.FRM|no|0|
EOF_CASES
