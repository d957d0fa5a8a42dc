#!/bin/bash
# A run ends when the caller is gone or done. A caller who goes silent after the third answer,
# its line left open (a board that missed the hang-up), is ended by the idle limit the sysop set
# (IDLE=0.1, six seconds, on a socket) or by the time left the drop file gives (one minute in a
# DOOR32.SYS, 45 seconds in a DOOR.SYS, on a pseudo-terminal): a notice on the bottom row says why, the form holds exactly the answers
# confirmed, and the exit code is a hang-up's. A caller who presses a key while the credits are
# still being written is let go as soon as they are drawn, not after the whole hold.
. "$(dirname "$0")/common.bash"
. "$(dirname "$0")/door_lib.bash"
fault_scratch
{
    head -n 10 "$door_form"
    printf '%26sOther Aliases.:   ' ''
} >"$work/three-answers"

door_call idle --keys "$door_keys" --silent question3 socket "$bin" NOSOUND NOVGA IDLE=0.1 &
idle=$!
door_call time-up --keys "$door_keys" --silent question3 --door32 "2 -1" --minutes-left 1 \
    pty "$bin" NOSOUND NOVGA &
time_up=$!
door_call time-up-doorsys --keys "$door_keys" --silent question3 --door32 DOOR.SYS \
    --minutes-left 0.75 pty "$bin" NOSOUND NOVGA &
time_up_doorsys=$!
door_call credits-key --skip --credits-key socket "$bin" NOSOUND NOVGA &
credits=$!
door_call held --skip socket "$bin" NOSOUND NOVGA &
held=$!
for pid in $idle $time_up $time_up_doorsys $credits $held; do wait "$pid" || fail "a run did not go as scripted"; done
door_check idle 255 -
door_check time-up 255 -
door_check time-up-doorsys 255 -
door_check credits-key 0 -
door_check held 0 -

# figure <name> <python expression over the summary d>
figure() {
    python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); print(eval(sys.argv[2]))' \
        "$work/$1.json" "$2"
}
for name in idle time-up time-up-doorsys; do
    files=$(ls -A "$work/$name" | grep -v -i -e door32.sys -e door.sys)
    [ "$files" = QRB-APP.FRM ] || fail "$name: files $files"
    cmp -s "$work/$name/QRB-APP.FRM" "$work/three-answers" ||
        fail "$name: QRB-APP.FRM does not hold the three answers"
done
# Six seconds without a key, then the notice held five seconds for a key that does not come.
after=$(figure idle 'd["seconds"] - d["marks"]["silent"]')
awk -v s="$after" 'BEGIN { exit !(s > 10.5 && s < 16) }' || fail "idle: ended $after s after the last key"
figure idle 'd["screen"].split("\n")[24]' | grep -qF "No key for 6 seconds: the door ends here." ||
    fail "idle: the last screen: $(figure idle 'd["screen"]')"
echo "ok: idle: ended $after s after the last key, with the notice, three answers kept"
# The door is gone by the end of the caller's minute.
seconds=$(figure time-up 'd["seconds"]')
awk -v s="$seconds" 'BEGIN { exit !(s > 59 && s < 66) }' || fail "time-up: ended after $seconds s"
figure time-up 'd["screen"].split("\n")[24]' | grep -qF "Your time is up: the door ends here." ||
    fail "time-up: the last screen: $(figure time-up 'd["screen"]')"
echo "ok: time left: ended after $seconds s of the caller's minute, with the notice, three answers kept"
# DOOR.SYS's seconds, not its minutes (0 there).
seconds=$(figure time-up-doorsys 'd["seconds"]')
awk -v s="$seconds" 'BEGIN { exit !(s > 44 && s < 51) }' ||
    fail "time-up-doorsys: ended after $seconds s"
figure time-up-doorsys 'd["screen"].split("\n")[24]' | grep -qF "Your time is up: the door ends here." ||
    fail "time-up-doorsys: the last screen: $(figure time-up-doorsys 'd["screen"]')"
echo "ok: DOOR.SYS's time left: ended after $seconds s of the caller's 45, with the notice, three answers kept"
# The credits stand 1.5 s after they show; the hold adds 5 s unless a key came.
pressed=$(figure credits-key 'd["seconds"] - d["marks"]["credits"]')
waited=$(figure held 'd["seconds"] - d["marks"]["credits"]')
awk -v p="$pressed" -v w="$waited" 'BEGIN { exit !(p < 3 && w > 6) }' ||
    fail "the door ended $pressed s after the credits with a key during them, $waited s without"
echo "ok: a key during the credits: the door ended $pressed s after they showed ($waited s without)"
