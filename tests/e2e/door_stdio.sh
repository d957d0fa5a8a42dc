#!/bin/bash
# A door on standard input and output, as a board runs it under a pseudo-terminal with
# TERM=ansi-bbs and its own DISPLAY in the environment: the caller gets ANSI-BBS in code page
# 437 (no window opens on the server), types the coder's answers as code page 437 bytes, and
# the form is exact; the credits are what the caller's screen shows last.
set -u
bin="$(cd "$1" && pwd)/app/ravivozu"
. "$(dirname "$0")/terminal_lib.bash"
. "$(dirname "$0")/fault_lib.bash"
. "$(dirname "$0")/door_lib.bash"
[ -x "$bin" ] || fail "no binary at $bin"
fault_scratch

door_call run --keys "$door_keys" pty "$bin" NOSOUND || fail "the run did not go as scripted"
door_check run 0 SK-APP.FRM
door_field run screen | grep -qF "Don't forget to send your form (SK-APP.FRM)" ||
    fail "the credits are not on the caller's screen: $(door_field run screen)"
echo "ok: stdio door, $(door_field run bytes) bytes, form exact, credits shown"
