#!/bin/bash
# A door on standard input and output, as a board runs it under a pseudo-terminal with
# TERM=ansi-bbs and its own DISPLAY in the environment: the caller gets ANSI-BBS in code page
# 437 (no window opens on the server), types the coder's answers as code page 437 bytes with
# telnet commands between them that the board passed on, and the form is exact; the credits are
# what the caller's screen shows last.
. "$(dirname "$0")/common.bash"
. "$(dirname "$0")/door_lib.bash"
fault_scratch

# A second caller at the same time, in a folder the door may not write to.
mkdir "$work/readonly"
chmod 755 "$work"
chmod 555 "$work/readonly"
printf '#!/bin/sh\nexec %s %q "$@"\n' "${fault_as_user[*]}" "$bin" >"$work/door"
chmod 755 "$work/door"
door_call run --noise --keys "$door_keys" pty "$bin" NOSOUND &
run=$!
door_call readonly --keys "$door_keys" pty "$work/door" NOSOUND NOVGA &
readonly=$!
wait $run || fail "the run did not go as scripted"
wait $readonly || fail "the read-only run did not go as scripted"

door_check run 0 SK-APP.FRM
# Passed on by the board, the client's offers are answered; nothing is asked on such a line.
[ "$(door_field run negotiation)" = '["DONT 31", "DONT 24"]' ] ||
    fail "the door's negotiation on standard output: $(door_field run negotiation)"
door_field run screen | grep -qF "Don't forget to send your form (SK-APP.FRM)" ||
    fail "the credits are not on the caller's screen: $(door_field run screen)"
# The menu in the program's lettering: capitals while its font is loaded, as on the real
# screen; with NOVGA the adapter's font, which letters every code as itself.
door_field run menu | grep -qF "CHOOSE THE KIND OF MEMBERSHIP YOU ARE APPLYING FOR:" ||
    fail "the menu is not in the program's lettering: $(door_field run menu)"
door_field readonly menu | grep -qF "Choose the kind of membership you are applying for:" ||
    fail "the NOVGA menu is not in the adapter's lettering: $(door_field readonly menu)"
echo "ok: stdio door, $(door_field run bytes) bytes, form exact, credits shown, the menu lettered"

# The read-only folder: the candidate still finishes, the exit says why, and once the screen is
# given back the whole form follows on the line, in code page 437 as on disk.
door_check readonly 1 -
door_field readonly screen_at_leave | grep -qF "QRB-APP.FRM not saved" ||
    fail "the exit does not say the form was not saved: $(door_field readonly screen_at_leave)"
python3 -c 'import sys
raw = open(sys.argv[1], "rb").read()
leave = b"\x1b[0m\x1b[?33l\x1b[?7h\x1b[?25h"
sys.exit(raw[raw.rindex(leave) + len(leave):] != open(sys.argv[2], "rb").read())' \
    "$work/readonly.json.raw" "$door_form" || fail "the form after the run is not the coder's"
echo "ok: read-only folder: exit 1, the form sent to the caller after the run"
