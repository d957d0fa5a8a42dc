# Shared by the form end-to-end scripts (sourced; named .bash so it is not run as a test): a
# coder who reads each question and types the answers of tests/data/forms/coder.keys a key at a
# time. Needs terminal_lib.bash and flow_candidate.bash sourced first; type_keys alone needs only
# `term_keys` (tmux's send-keys to the program's pane) and `fail`.
keys_file="$(dirname "${BASH_SOURCE[0]}")/../data/forms/coder.keys"

# Types one answer of the keys file, a key at a time as a person does (`typing_pause` seconds
# between keys).
type_keys() {
    local rest="$1" key
    while [ -n "$rest" ]; do
        if [ "${rest:0:1}" = "{" ]; then
            key="${rest%%\}*}"
            key="${key#\{}"
            rest="${rest#*\}}"
            case "$key" in
                Enter) term_keys Enter ;;
                Esc) term_keys Escape; sleep 0.2 ;;  # a lone Esc, not the start of a sequence
                BS) term_keys BSpace ;;
                Left) term_keys Left ;;
                *) fail "unknown key {$key}" ;;
            esac
        else
            term_keys -l -- "${rest:0:1}"
            rest="${rest:1}"
        fi
        sleep "${typing_pause:-0.02}"
    done
}

# From the intro to the first question of a coder's form.
start_coder_form() {
    flow_to_menu
    sleep 0.5  # keys pressed while the menu fades in are dropped
    term_keys Enter
}

# Answers the first $1 questions of the keys file (all of them without an argument), each once
# the page shows it.
answer_questions() {
    local count=0 question keys
    while IFS=$'\t' read -r question keys; do
        case "$question" in '#'* | '') continue ;; esac
        [ -n "${1:-}" ] && [ "$count" -ge "$1" ] && break
        flow_wait_text "$question" || fail "question '$question' not shown"
        type_keys "$keys"
        count=$((count + 1))
    done <"$keys_file"
}
