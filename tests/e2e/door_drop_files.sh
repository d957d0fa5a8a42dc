#!/bin/bash
# The drop files boards write, through the real program. Accepted: DOOR32.SYS communication
# type 2 with handle -1 (a board that runs its doors on standard input and output), types 0 and
# 1, and DOOR.SYS, each a door on its pseudo-terminal although the board sets TERM=xterm; the
# run's last picture, the reminder, stays until a key or five seconds. Refused, each with one
# line that says what is wrong and exit code 1, the screen never taken: an empty file, an
# unknown type, junk, a missing file, a folder, a FIFO, /dev/zero, a gigabyte of NULs (read
# only to its first kilobytes), a handle that is no socket, a listening TCP or UNIX socket and a
# UDP socket.
. "$(dirname "$0")/common.bash"
. "$(dirname "$0")/door_lib.bash"
fault_scratch

# name | drop file's first lines (or DOOR.SYS) | TERM
accepted=(
    "relayed|2 -1|xterm"
    "local|0 0|xterm"
    "serial|1 3|ansi-bbs"
    "doorsys|DOOR.SYS|xterm"
)
pids=()
for entry in "${accepted[@]}"; do
    IFS='|' read -r name text term <<<"$entry"
    options=(--skip --door32 "$text" --term "$term")
    [ "$name" = local ] && options+=(--leave-key)
    door_call "$name" "${options[@]}" pty "$bin" NOSOUND NOVGA &
    pids+=($!)
done

# name | how the drop file is made | what the message says
refused=(
    "empty|: >DOOR32.SYS|is empty"
    "type3|printf '3\r\n-1\r\n' >DOOR32.SYS|has no communication type (0, 1 or 2) in line 1"
    "negative|printf -- '-1\r\n5\r\n' >DOOR32.SYS|has no communication type (0, 1 or 2) in line 1"
    "junk|head -c 3000 /bin/sh >DOOR32.SYS|has no communication type (0, 1 or 2) in line 1"
    "nohandle|printf '2\r\nsock\r\n' >DOOR32.SYS|has no socket handle (-1 or a descriptor) in line 2"
    "notsocket|printf '2\r\n0\r\n' >DOOR32.SYS|names no open socket in line 2 (0)"
    "doorsys|printf 'hello\r\n' >DOOR.SYS|has no port (COM0: or another) in line 1"
    "doorsystime|printf 'COM0:\r\n%.0s' {1..17} >DOOR.SYS; printf '1:00\r\n60\r\nGR\r\n' >>DOOR.SYS|has no time left (seconds) in line 18"
    "missing|:|cannot be read (No such file or directory)"
    "folder|mkdir DOOR32.SYS|is a folder"
    "fifo|mkfifo DOOR32.SYS|is not a regular file"
    "zero|ln -s /dev/zero DOOR32.SYS|is not a regular file"
    "huge|truncate -s 1G DOOR32.SYS|has no communication type (0, 1 or 2) in line 1"
    # Sockets of the board's own on descriptor 5 (with_socket.py below), none of them a caller.
    "tcplisten|printf '2\r\n5\r\n' >DOOR32.SYS|names a listening socket, not a caller's in line 2 (5)"
    "unixlisten|printf '2\r\n5\r\n' >DOOR32.SYS|names a listening socket, not a caller's in line 2 (5)"
    "udp|printf '2\r\n5\r\n' >DOOR32.SYS|names a socket that is no stream in line 2 (5)"
)
# with_socket.py <kind> <command>: runs the command with a socket of that kind on descriptor 5.
cat >"$work/with_socket.py" <<'EOF'
import os, socket, sys
kind = sys.argv[1]
if kind == "udp":
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 0))
elif kind == "unixlisten":
    s = socket.socket(socket.AF_UNIX)
    s.bind("\0ravivozu-e2e-%d" % os.getpid())
    s.listen()
else:
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    s.listen()
os.dup2(s.fileno(), 5)
os.set_inheritable(5, True)  # also where the socket is descriptor 5 already
os.execv(sys.argv[2], sys.argv[2:])
EOF
for entry in "${refused[@]}"; do
    IFS='|' read -r name make says <<<"$entry"
    dir="$work/refused-$name"
    mkdir "$dir"
    file=DOOR32.SYS
    case $name in doorsys*) file=DOOR.SYS ;; esac
    (cd "$dir" && eval "$make") || fail "$name: could not make the drop file"
    # A pseudo-terminal, as a board gives it, and the program's peak memory.
    run="'$bin' $file NOSOUND"
    case $name in tcplisten | unixlisten | udp) run="python3 '$work/with_socket.py' $name $run" ;; esac
    (cd "$dir" && TERM=xterm timeout 10 script -qec \
        "/usr/bin/time -f %M -o '$work/$name.rss' $run" /dev/null \
        >"$work/$name.out" 2>&1)
    code=$(tail -n 1 "$work/$name.out" | sed -n 's/.*COMMAND_EXIT_CODE="\([0-9]*\)".*/\1/p')
    out=$(tr -d '\r' <"$work/$name.out" | grep -v '^Script')
    want="The drop file $file $says."
    [ "$out" = "$want" ] || fail "$name: said $(printf %q "$out"), not $want"
    grep -q 'exited with non-zero status 1' "$work/$name.rss" || fail "$name: $(cat "$work/$name.rss")"
    rss=$(tail -n 1 "$work/$name.rss")
    [ "$rss" -lt 200000 ] || fail "$name: the program grew to $rss KB"
    echo "ok: refused $name: $out (exit 1, $rss KB)"
done

for pid in "${pids[@]}"; do wait "$pid" || fail "a run from an accepted drop file did not go as scripted"; done
for entry in "${accepted[@]}"; do
    IFS='|' read -r name text term <<<"$entry"
    door_check "$name" 0 -
    door_field "$name" screen | grep -qF "Quitting ya' back to DOS" ||
        fail "$name: the credits are not on the caller's screen: $(door_field "$name" screen)"
    # The last picture stays five seconds past the credits' own 1.5, or until the key.
    held=$(python3 -c 'import json, sys
m = json.load(open(sys.argv[1]))["marks"]
print(round(m["given back"] - m.get("key", m["credits"]), 1))' "$work/$name.json")
    if [ "$name" = local ]; then
        awk -v s="$held" 'BEGIN { exit !(s < 0.5) }' || fail "$name: given back $held s after the key"
    else
        awk -v s="$held" 'BEGIN { exit !(s >= 6.0 && s < 8.0) }' ||
            fail "$name: the last picture stayed $held s past the credits"
    fi
    echo "ok: $name ($text, TERM=$term): a door, its last picture given back after $held s"
done
