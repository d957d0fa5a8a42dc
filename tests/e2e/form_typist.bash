# Shared by the form end-to-end scripts (sourced, not a test of its own): a candidate at the
# keyboard of the real program in tmux, who reads each question before typing its answer.
# Needs terminal_lib.sh sourced first.
export LC_ALL=C.UTF-8  # one character of an answer at a time, accented ones included

keys_file="$(dirname "${BASH_SOURCE[0]}")/../data/forms/coder.keys"

# Waits until the page shows the text exactly (no pattern), up to $2 seconds (default 20).
wait_text() {
    local i
    for ((i = 0; i < ${2:-20} * 10; i++)); do
        term_screen | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    echo "timed out waiting for '$1' on the screen:" >&2
    term_screen >&2
    return 1
}

# Types one answer of the keys file, a key at a time as a person does.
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
        sleep 0.02
    done
}

# From the intro to the first question of a coder's form.
start_coder_form() {
    wait_text "Press Enter" 60 || fail "no prompt to press Enter"
    term_keys Enter
    wait_text "APPLY AS CODER" 30 || fail "no menu"
    sleep 0.5  # keys pressed while the menu fades in are dropped
    term_keys Enter
}

# Answers the first $1 questions of the keys file (all of them without an argument).
answer_questions() {
    local count=0 question keys
    while IFS=$'\t' read -r question keys; do
        case "$question" in '#'*|'') continue ;; esac
        [ -n "${1:-}" ] && [ "$count" -ge "$1" ] && break
        wait_text "$question" 30 || fail "question '$question' not shown"
        type_keys "$keys"
        count=$((count + 1))
    done <"$keys_file"
}

# The first $1 lines of a form file, CR LF included.
form_lines() { head -n "$1" "$2"; }

if [ "${BASH_SOURCE[0]}" = "$0" ]; then echo "sourced by the form_*.sh tests"; fi
