#!/bin/bash
# A terminal that takes the output slowly (256 bytes every 20 ms, about a 115200-baud line, while
# a full run of pictures and fades is megabytes): the run keeps its own pace and skips pictures
# rather than falling behind, so a coder types the whole form in the usual time; the form is
# exact, no sequence is cut in two, the credits are the last thing shown, the last byte comes
# soon after the end, and the terminal is given back.
. "$(dirname "$0")/common.bash"
expected="$2/tests/data/forms/coder.frm"
. "$(dirname "$0")/terminal_lib.bash"
. "$(dirname "$0")/flow_candidate.bash"
. "$(dirname "$0")/fault_lib.bash"
fault_scratch
mkdir "$work/run"
{
    echo "run $bin NOSOUND"
    echo "slow 256 0.02"
    fault_coder_script
    echo "exit 30"
} >"$work/script"
fault_pty "$work/run" "$work/script" || fail "the run did not keep up with the candidate"
[ "$(cat "$work/exit")" = EXIT=0 ] || fail "$(cat "$work/exit"), not EXIT=0"
[ "$(cat "$work/modes")" = "icanon echo" ] || fail "terminal left $(cat "$work/modes")"
[ ! -s "$work/foreign" ] || fail "broken output: $(head -3 "$work/foreign")"
cmp -s "$work/run/SK-APP.FRM" "$expected" || fail "SK-APP.FRM is not the form"
shown=$(sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' "$work/screen")
[ "$shown" = "$(flow_expected_credits SK-APP.FRM | sed 's/ *$//')" ] || {
    cat "$work/screen" >&2
    fail "the credits are not what the terminal shows last"
}
awk '{ exit !($1 < 3) }' "$work/lag" || fail "the last byte came $(cat "$work/lag") s after the end"
echo "ok: $(wc -c <"$work/raw") bytes taken, last one $(cat "$work/lag") s after the end, form exact"
