#!/bin/bash
# A socket door from a DOOR32.SYS (communication type 2, an inherited socket): the program speaks
# telnet on it (asks for its own echo and no go-ahead, refuses what else is offered) while the
# client sends negotiation, window sizes, commands cut in two and CR NUL line ends between the
# keys of the coder's answers, in code page 437; the form is exact. A caller without ANSI gets
# one plain line and the exit code 1.
set -u
bin="$(cd "$1" && pwd)/app/ravivozu"
. "$(dirname "$0")/terminal_lib.bash"
. "$(dirname "$0")/fault_lib.bash"
. "$(dirname "$0")/door_lib.bash"
[ -x "$bin" ] || fail "no binary at $bin"
fault_scratch

door_call run --noise --keys "$door_keys" socket "$bin" NOSOUND ||
    fail "the run did not go as scripted"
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
