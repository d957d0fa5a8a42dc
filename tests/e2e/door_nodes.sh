#!/bin/bash
# Two callers on two nodes run the door in one folder at the same time, with the same
# abbreviation and different answers: neither form is lost or mixed, each caller's reminder
# names the file that holds exactly that caller's answers, and the two forms have two names.
set -u
bin="$(cd "$1" && pwd)/programs/ravivozu"
. "$(dirname "$0")/door_lib.bash"
[ -x "$bin" ] || fail "no binary at $bin"
fault_scratch
mkdir "$work/folder"
sed "s/JOHN o'BRIEN/JANE o'BRIEN/" "$door_keys" >"$work/jane.keys"
sed "s/John O'Brien/Jane O'Brien/" "$door_form" >"$work/jane.frm"

# Both in the one folder, on their own sockets: the runs share it as two nodes of a board do.
python3 "$door_caller" --keys "$door_keys" --out "$work/john.json" socket "$work/folder" \
    "$bin" NOSOUND NOVGA &
john=$!
python3 "$door_caller" --keys "$work/jane.keys" --out "$work/jane.json" pty "$work/folder" \
    "$bin" NOSOUND NOVGA &
jane=$!
wait $john || fail "john's run did not go as scripted"
wait $jane || fail "jane's run did not go as scripted"

for who in john jane; do
    [ "$(door_field "$who" exit)" = 0 ] || fail "$who: exit $(door_field "$who" exit)"
    name=$(door_field "$who" screen | sed -n "s/.*send your form (\(.*\)) w\/.*/\1/p")
    [ -n "$name" ] || fail "$who: no reminder on the screen: $(door_field "$who" screen)"
    want=$door_form
    [ $who = jane ] && want=$work/jane.frm
    cmp -s "$work/folder/$name" "$want" || fail "$who: $name does not hold $who's form"
    echo "ok: $who's reminder names $name, which holds exactly $who's answers"
    eval "name_$who=\$name"
done
[ "$name_john" != "$name_jane" ] || fail "both reminders name $name_john"
files=$(ls "$work/folder" | grep -v door32.sys | sort | tr '\n' ' ')
[ "$files" = "$(printf '%s\n' "$name_john" "$name_jane" | sort | tr '\n' ' ')" ] ||
    fail "the folder holds $files"
echo "ok: two nodes in one folder: $files"
