#!/bin/bash
# A socket door from a DOOR32.SYS (communication type 2, an inherited socket): the program speaks
# telnet on it (asks for its own echo and no go-ahead, refuses what else is offered) while the
# client sends negotiation, window sizes, commands cut in two and CR NUL line ends between the
# keys of the coder's answers, in code page 437; the form is exact. A caller without ANSI gets
# one plain line and the exit code 1. A client that answers as CTerm gets the program's font
# loaded and selected and the palette effects as redefined colours, both given back at the end
# and when the board ends the door (SIGTERM); it is sent the page's own codes, small letters too.
# The font goes into the first slot the client's font-state report names free (SyncTERM: 46), or
# into 43 where a CTerm has no such report (here on standard input and output). A socket the
# board passes as standard error (handle 2) is taken as any other.
. "$(dirname "$0")/common.bash"
. "$(dirname "$0")/door_lib.bash"
fault_scratch

# The plain client and CTerm side by side.
door_call run --noise --keys "$door_keys" socket "$bin" NOSOUND &
plain=$!
door_call cterm --cterm --noise --keys "$door_keys" socket "$bin" NOSOUND &
cterm=$!
door_call old --cterm-old --keys "$door_keys" pty "$bin" NOSOUND &
old=$!
# A board that hands the caller's socket on as standard error, handle 2.
door_call handle2 --socket-as-stderr --keys "$door_keys" socket "$bin" NOSOUND &
handle2=$!
wait $plain || fail "the run did not go as scripted"
wait $cterm || fail "the CTerm run did not go as scripted"
wait $old || fail "the run with an older CTerm did not go as scripted"
wait $handle2 || fail "the run on handle 2 did not go as scripted"
door_check handle2 0 SK-APP.FRM
echo "ok: the caller's socket as handle 2, nothing of standard error on it, form exact"
door_check run 0 SK-APP.FRM
negotiation=$(door_field run negotiation)
for want in '"WILL 1"' '"WILL 3"' '"DONT 24"' '"DONT 31"'; do
    grep -qF "$want" <<<"$negotiation" || fail "no $want in the door's negotiation: $negotiation"
done
echo "ok: socket door with telnet noise, negotiation $negotiation, form exact"

door_call plain --emulation 0 socket "$bin" NOSOUND
[ "$(door_field plain exit)" = 1 ] || fail "no ANSI: exit $(door_field plain exit), not 1"
door_field plain screen | grep -q "needs ANSI" || fail "no ANSI: $(door_field plain screen)"
[ "$(ls -A "$work/plain")" = door32.sys ] || fail "no ANSI: files $(ls -A "$work/plain")"
echo "ok: no ANSI: one line, exit 1"

door_check cterm 0 SK-APP.FRM
check_given_back() {  # check_given_back <name>: the CTerm extensions used and undone
    python3 -c 'import json, sys
c = json.load(open(sys.argv[1]))["cterm"]
slot = int(sys.argv[2])
sys.exit(not (c["fonts"] >= 1 and c["palette"] >= 1 and c["slot"] == 0 and c["changed"] == [] and
              c["uploaded"] == [slot] and c["selected"] == [slot]))' \
        "$work/$1.json" "$2" || fail "$1: CTerm's font and colours: $(door_field "$1" cterm)"
}
check_given_back cterm 46
door_check old 0 SK-APP.FRM
check_given_back old 43
# CTerm has the program's font itself: the page's own codes, small letters too.
door_field cterm menu | grep -qF "Choose the kind of membership you are applying for:" ||
    fail "CTerm's menu is not the page's codes: $(door_field cterm menu)"
echo "ok: CTerm: $(door_field cterm cterm), form exact"
door_call ended --cterm --term-at-menu socket "$bin" NOSOUND || fail "the ended run did not go as scripted"
[ "$(door_field ended exit)" = 143 ] || fail "ended by SIGTERM: exit $(door_field ended exit)"
check_given_back ended 46
echo "ok: CTerm, ended by the board: font and colours given back"
