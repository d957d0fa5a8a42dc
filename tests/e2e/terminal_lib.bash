# Shared by the terminal end-to-end scripts (sourced; named .bash so it is not run as a test):
# a detached tmux session of 80x25 (or $term_columns x $term_rows), on a private server, in a
# scratch folder. It needs common.bash sourced first.
declare -F need >/dev/null || { echo "FAIL: source common.bash first" >&2; exit 1; }

term_start() {  # term_start <binary> [args...]
    term_setup
    {
        printf 'cd %q || exit 1\nsleep %s\n' "$term_work" "${term_delay:-0}"
        printf '%q ' "$@"
        printf '\necho "EXIT=$?" > %q\nstty -a > %q\nsleep 600\n' "$term_work/exit" "$term_work/stty"
    } >"$term_work/run.sh"
    term_session "bash $term_work/run.sh"
}

# The same run started from an interactive shell with job control, as a person starts it, so
# that Ctrl+Z stops it and `fg` goes on with it.
term_start_shell() {  # term_start_shell <binary> [args...]
    term_setup
    printf 'PS1="$ "\ncd %q || exit 1\n' "$term_work" >"$term_work/rc"
    term_session "bash --noprofile --rcfile $term_work/rc -i"
    term_wait_match F '$' 10 || fail "no shell prompt"
    term_keys -l -- "$(printf '%q ' "$@")"
    term_keys Enter
}

# After a run started by term_start_shell: once it has ended, the shell notes its exit code (the
# last job's, also after a stop and `fg`) and the terminal's modes, for term_wait_exit.
term_shell_note_exit() {
    local i
    for ((i = 0; i < ${1:-20} * 10; i++)); do
        term_pid >/dev/null || break
        sleep 0.1
    done
    term_keys -l 'echo "EXIT=$?" > exit; stty -a > stty'
    term_keys Enter
}

term_setup() {
    need tmux
    term_stop
    term_work=$(mktemp -d)
    term_sock=ravivozu-e2e-$$
    trap term_stop EXIT
    printf 'set -g status %s\nset -g default-terminal tmux-256color\nset -sg escape-time 0\n' \
        "${term_status:-off}" \
        >"$term_work/tmux.conf"
}

term_session() {
    tmux -L "$term_sock" -f "$term_work/tmux.conf" new-session -d -x "${term_columns:-80}" \
        -y "${term_rows:-25}" -s run "$1"
}

# The pane's size, as the program's terminal.
term_resize() { tmux -L "$term_sock" resize-window -t run -x "$1" -y "$2"; }

term_stop() {
    [ -n "${term_work:-}" ] || return 0
    tmux -L "$term_sock" kill-server 2>/dev/null
    rm -rf "$term_work"
    term_work=
}

term_screen() { tmux -L "$term_sock" capture-pane -p -t run; }
term_keys() { tmux -L "$term_sock" send-keys -t run "$@"; }

# Waits until the screen matches $2 (grep -$1: E for a pattern, F for text), up to $3 seconds.
# Letters match in either case: the terminal letters the page as its font draws it, all in
# capitals while the program's own font is loaded.
term_wait_match() {
    local i
    for ((i = 0; i < $3 * 10; i++)); do
        term_screen | grep -qi"$1" -- "$2" && return 0
        sleep 0.1
    done
    echo "timed out waiting for '$2' on the screen:" >&2
    term_screen >&2
    return 1
}

# Waits until the screen matches the pattern (grep -E), up to $2 seconds (default 20).
term_wait_for() { term_wait_match E "$1" "${2:-20}"; }

# Waits until the page shows (at least five rows with something on them, and no notice).
term_wait_page() {
    local i
    for ((i = 0; i < ${1:-20} * 10; i++)); do
        if [ "$(term_screen | grep -c '[^ ]')" -ge 5 ] && ! term_screen | grep -qF '80 x 25'; then
            return 0
        fi
        sleep 0.1
    done
    echo "timed out waiting for the page:" >&2
    term_screen >&2
    return 1
}

# Waits until the program has ended; prints its exit code.
term_wait_exit() {
    local i
    for ((i = 0; i < ${1:-20} * 10; i++)); do
        if [ -s "$term_work/exit" ]; then
            sed -n 's/^EXIT=//p' "$term_work/exit"
            return 0
        fi
        sleep 0.1
    done
    echo "the program did not end" >&2
    term_screen >&2
    return 1
}

# The program's process id (a child of the pane's shell).
term_pid() { pgrep -P "$(tmux -L "$term_sock" display -p -t run '#{pane_pid}')" -x ravivozu; }

# The terminal is back as the shell wants it: canonical mode and echo.
term_check_modes() {
    grep -qE '(^| )icanon( |$)' "$term_work/stty" && grep -qE '(^| )echo( |$)' "$term_work/stty" || {
        echo "terminal left in raw mode:" >&2
        cat "$term_work/stty" >&2
        return 1
    }
}

# The programs' version: the whole version of the newest entry of the sources' debian/changelog.
package_version() {  # package_version <source directory>
    sed -n '1s/^ravivozu (\([^)]*\)).*/\1/p' "$1/debian/changelog"
}
