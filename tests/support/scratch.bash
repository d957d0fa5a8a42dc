# Sourced by the tests that start processes of their own (an X server, the programs under test):
# `work`, a folder of the test's own, and `pids`, the processes it starts. At the test's end the
# processes are ended the last first, each gone (or given 3 s) before the one started before it,
# so the programs go before their X server; then the folder goes.
work=$(mktemp -d)
pids=()
scratch_keep_variable='' scratch_keep_folder=''

# keep_scratch_where <variable> <folder>: where the variable is set, the folder is copied there
# before it goes, for a closer look.
keep_scratch_where() {
    scratch_keep_variable=$1 scratch_keep_folder=$2
}

end_scratch() {
    local i _
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || continue
        for _ in $(seq 30); do kill -0 "${pids[i]}" 2>/dev/null || break; sleep 0.1; done
    done
    wait 2>/dev/null || true
    if [ -n "$scratch_keep_variable" ] && [ -n "${!scratch_keep_variable:-}" ]; then
        cp -r "$work" "$scratch_keep_folder"
    fi
    rm -rf "$work"
}
trap end_scratch EXIT
