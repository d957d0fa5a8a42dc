# Shared by the door end-to-end scripts (sourced; named .bash so it is not run as a test): a
# caller of the real program (door_caller.py) in a scratch folder, and its summary; it brings the
# terminal and fault helpers along.
. "$(dirname "${BASH_SOURCE[0]}")/terminal_lib.bash"
. "$(dirname "${BASH_SOURCE[0]}")/fault_lib.bash"
door_caller="$(dirname "${BASH_SOURCE[0]}")/door_caller.py"
door_keys="$(dirname "${BASH_SOURCE[0]}")/../data/forms/coder.keys"
door_form="$(dirname "${BASH_SOURCE[0]}")/../data/forms/coder.frm"

# door_call <name> [caller options...] <pty|socket> <binary> [arguments...]: a run in
# $work/<name>, its summary in $work/<name>.json.
door_call() {
    local name=$1
    shift
    mkdir -p "$work/$name"
    local options=()
    while [ "${1:0:2}" = -- ]; do
        options+=("$1")
        case "$1" in --keys | --rate | --hangup | --emulation | --door32 | --term | --draw-rate | --silent | --minutes-left | --backlog | --poke) options+=("$2"); shift ;; esac
        shift
    done
    python3 "$door_caller" "${options[@]}" --out "$work/$name.json" "$1" "$work/$name" \
        "${@:2}"
}

# door_field <name> <field>: one field of a summary.
door_field() {
    python3 -c 'import json, sys; v = json.load(open(sys.argv[1])).get(sys.argv[2]); print(v if not isinstance(v, (list, bool)) else json.dumps(v))' \
        "$work/$1.json" "$2"
}

# The run went as a caller sees it: its exit code, nothing but door sequences and CP437 text,
# no scroll, nothing on standard error, the form byte for byte as expected.
door_check() {  # door_check <name> <exit code> <form file or ->
    local name=$1
    [ "$(door_field "$name" exit)" = "$2" ] || fail "$name: exit $(door_field "$name" exit), not $2"
    [ "$(door_field "$name" foreign)" = "[]" ] || fail "$name: sent $(door_field "$name" foreign)"
    [ "$(door_field "$name" scrolled)" = false ] || fail "$name: the caller's screen scrolled"
    [ -z "$(door_field "$name" stderr)" ] || fail "$name: said $(door_field "$name" stderr)"
    if [ "$3" != - ]; then
        cmp -s "$work/$name/$3" "$door_form" || fail "$name: $3 is not the coder's form"
    fi
}
