#!/bin/bash
# Four callers on four nodes run the door in one folder at the same time, with the same
# abbreviation and different answers, beside forms that earlier runs left under working names
# (a broken-off one, and a finished one whose abbreviation would have left the folder): no form
# is lost, emptied or mixed, each caller's reminder names the file that holds exactly that
# caller's answers, and the four forms have four names.
. "$(dirname "$0")/common.bash"
. "$(dirname "$0")/door_lib.bash"
fault_scratch
mkdir "$work/folder"
callers="JOHN JANE JACK JILL"
for who in $callers; do
    name=${who:0:1}$(echo "${who:1}" | tr 'A-Z' 'a-z')  # as the form writes it
    sed "s/JOHN o'BRIEN/$who o'BRIEN/" "$door_keys" >"$work/$who.keys"
    sed "s/John O'Brien/$name O'Brien/" "$door_form" >"$work/$who.frm"
done
head -n 12 "$door_form" >"$work/folder/QRB-APP.FRM"
cp "$door_form" "$work/folder/QRB-AP2.FRM"
cp "$work/folder/QRB-APP.FRM" "$work/folder/QRB-AP2.FRM" "$work"

# All in the one folder, one on a socket (its drop file is in the folder) and three on
# pseudo-terminals: the runs share it as the nodes of a board do.
pids=()
mode=socket
for who in $callers; do
    python3 "$door_caller" --keys "$work/$who.keys" --out "$work/$who.json" $mode \
        "$work/folder" "$bin" NOSOUND NOVGA &
    pids+=($!)
    mode=pty
done
for pid in "${pids[@]}"; do wait "$pid" || fail "a caller's run did not go as scripted"; done

names=()
for who in $callers; do
    [ "$(door_field "$who" exit)" = 0 ] || fail "$who: exit $(door_field "$who" exit)"
    name=$(door_field "$who" screen | sed -n "s/.*send your form (\(.*\)) w\/.*/\1/p")
    [ -n "$name" ] || fail "$who: no reminder on the screen: $(door_field "$who" screen)"
    cmp -s "$work/folder/$name" "$work/$who.frm" || fail "$who: $name does not hold $who's form"
    echo "ok: $who's reminder names $name, which holds exactly $who's answers"
    names+=("$name")
done
for left in QRB-APP.FRM QRB-AP2.FRM; do
    cmp -s "$work/folder/$left" "$work/$left" || fail "the form left as $left was changed"
done
want=$(printf '%s\n' "${names[@]}" QRB-APP.FRM QRB-AP2.FRM | sort -u | tr '\n' ' ')
files=$(ls "$work/folder" | grep -v door32.sys | sort | tr '\n' ' ')
[ "$files" = "$want" ] || fail "the folder holds $files, not $want"
[ "$(printf '%s\n' "${names[@]}" | sort -u | wc -l)" = 4 ] || fail "the reminders name ${names[*]}"
echo "ok: four nodes in one folder beside two forms left under working names: $files"
