#!/bin/bash
# A user of the machine who may read a board's door folder but not write to it spends none of
# its names: while callers on several nodes fill in their forms, that user (nobody) watches the
# folder and tries to open and lock every new file the moment it appears, as it would to make
# each door give its working name up. The new files are the door's alone (mode 0600), so not
# one is opened, every caller's form is complete under the name its reminder gives, and the
# folder holds those forms and nothing else: no empty file, no working name left behind. In a
# folder that is set-group-ID the forms belong to its group, which may read them (0640), and
# still no one else.
# Needs root (to be a second user); elsewhere it cannot run.
. "$(dirname "$0")/common.bash"
. "$(dirname "$0")/door_lib.bash"
need setpriv
if [ "$(id -u)" != 0 ]; then
    echo "SKIP: a second user needs root"
    exit 77
fi
fault_scratch
chmod 755 "$work"
sed "s/JOHN o'BRIEN/JANE o'BRIEN/" "$door_keys" >"$work/jane.keys"
sed "s/John O'Brien/Jane O'Brien/" "$door_form" >"$work/jane.frm"

# The other user: every file that appears in the folder, opened and locked at once if it can be,
# and kept locked.
cat >"$work/locker.py" <<'EOF'
import fcntl, json, os, sys, time
folder, stop = sys.argv[1:3]
seen, refused, held = set(), 0, []
while not os.path.exists(stop):
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        try:
            key = (name, os.lstat(path).st_ino)
        except OSError:
            continue
        if key in seen:
            continue
        seen.add(key)
        try:
            fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_NOFOLLOW)
        except OSError:
            refused += 1
            continue
        try:
            fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
            held.append(name)
        except OSError:
            os.close(fd)
    time.sleep(0.001)
json.dump({"seen": len(seen), "refused": refused, "held": held}, sys.stdout)
EOF

# reminded <name>: the file the caller's reminder names.
reminded() {
    door_field "$1" screen | sed -n "s/.*send your form (\(.*\)) w\/.*/\1/p"
}

for shared in plain group; do
    folder=$work/$shared
    mkdir "$folder"
    # The board's group (daemon's here), of which the other user is no member.
    [ $shared = group ] && chgrp 1 "$folder" && chmod 2755 "$folder"
    chmod g-w,o-w "$folder"
    rm -f "$work/stop"
    setpriv --reuid=65534 --regid=65534 --clear-groups \
        /usr/bin/python3 "$work/locker.py" "$folder" "$work/stop" >"$work/$shared-locker.json" &
    locker=$!
    # Eight callers, four nodes at a time, john and jane by turns.
    for round in 1 2; do
        pids=()
        for node in 1 2 3 4; do
            name=$shared-$round-$node keys=$door_keys
            [ $((node % 2)) = 0 ] && keys=$work/jane.keys
            python3 "$door_caller" --keys "$keys" --out "$work/$name.json" pty "$folder" \
                "$bin" NOSOUND NOVGA &
            pids+=($!)
        done
        for pid in "${pids[@]}"; do wait "$pid" || fail "$shared: a caller's run did not go as scripted"; done
    done
    touch "$work/stop"
    wait $locker || fail "$shared: the other user's watch failed"

    python3 -c 'import json, sys
r = json.load(open(sys.argv[1]))
sys.exit(not (r["held"] == [] and r["seen"] >= 8 and r["refused"] == r["seen"]))' \
        "$work/$shared-locker.json" ||
        fail "$shared: the other user: $(cat "$work/$shared-locker.json")"
    names=()
    for round in 1 2; do
        for node in 1 2 3 4; do
            name=$shared-$round-$node want=$door_form
            [ $((node % 2)) = 0 ] && want=$work/jane.frm
            [ "$(door_field "$name" exit)" = 0 ] || fail "$name: exit $(door_field "$name" exit)"
            form=$(reminded "$name")
            [ -n "$form" ] || fail "$name: no reminder: $(door_field "$name" screen)"
            cmp -s "$folder/$form" "$want" || fail "$name: $form does not hold that caller's form"
            names+=("$form")
        done
    done
    listed=$(ls -A "$folder" | sort | tr '\n' ' ')
    reminded_names=$(printf '%s\n' "${names[@]}" | sort | tr '\n' ' ')
    [ "$listed" = "$reminded_names" ] ||
        fail "$shared: the folder holds $listed, the reminders name $reminded_names"
    mode=600
    [ $shared = group ] && mode=640
    group=0
    [ $shared = group ] && group=1
    modes=$(stat -c '%a %g' "$folder"/* | sort -u | tr '\n' ' ')
    [ "$modes" = "$mode $group " ] || fail "$shared: the forms' modes are $modes, not $mode $group"
    echo "ok: $shared folder: $(cat "$work/$shared-locker.json"); forms $listed(mode $mode)"
done
