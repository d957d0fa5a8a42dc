# Shared by the fault end-to-end scripts (sourced; named .bash so it is not run as a test): runs
# of the real program under conditions a candidate's machine may put it in, in a terminal the
# test holds and reads byte for byte. It needs common.bash sourced first.
declare -F need >/dev/null || { echo "FAIL: source common.bash first" >&2; exit 1; }
export LC_ALL=C.UTF-8
need python3

# Root may write anywhere, so where a test needs a refusal of the file system the program runs
# as nobody.
if [ "$(id -u)" = 0 ]; then
    fault_as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
    fault_as_user=()
fi

# A scratch folder in $work, removed at the end unless KEEP_FAULT_TEST is set (to look at the
# output of a failed run: raw, screen, history, foreign, exit, modes).
fault_scratch() {
    work=$(mktemp -d)
    trap '[ -n "${KEEP_FAULT_TEST:-}" ] && echo "kept: $work" >&2 || rm -rf "$work"' EXIT
}

# fault_wrapper <file> <shell set-up> <command...>: a script that runs the set-up in the
# scratch folder, then the command in its place.
fault_wrapper() {
    local file=$1 setup=$2
    shift 2
    {
        printf '#!/bin/bash\n%s || exit 99\nexec' "$setup"
        printf ' %q' "$@"
        printf '\n'
    } >"$file"
    chmod 755 "$file"
}

# The file is the first bytes of the expected one: nothing but what was confirmed, in order.
fault_is_prefix() {  # fault_is_prefix <file> <expected>
    local size
    size=$(stat -c %s "$1") || return 1
    [ "$size" -gt 0 ] && cmp -s -n "$size" "$1" "$2"
}

# fault_pty <folder> <script> [env...]: runs the program in a pseudo-terminal of 80x25 that this
# test holds (fault_pty.py), in <folder>, acting out <script>; every byte the program writes goes
# to <folder>/../raw, the screen as drawn to ../screen, the exit to ../exit (EXIT=n or SIGNAL=n),
# the terminal's modes after the run to ../modes, the rows scrolled off and the screen to
# ../history, how long the last bytes took after the end to ../lag, and every byte that is no
# sequence the program's own host writes to ../foreign.
fault_pty() {
    local folder=$1 script=$2
    shift 2
    env "$@" python3 "$(dirname "${BASH_SOURCE[0]}")/fault_pty.py" "$folder" "$script"
}

# Script lines, one action each:
#   wait <seconds> <text>   until the screen shows the text
#   row <seconds> <n> <text> until row n (from 1) shows the text
#   (letters in either case: the page is lettered as its font draws it, in capitals while the
#   program's own font is loaded)
#   send <python bytes>     writes them as the terminal would, e.g. send b'\x1b[A'
#   type <text>             the text as UTF-8, a character at a time
#   sleep <seconds>
#   signal <name>           to the program
#   resize <columns> <rows> the terminal's new size, with SIGWINCH
#   hangup                  the terminal goes away (its master side is closed)
#   answer <handle> <abbreviation>  every question answered, the rest empty, until the end
#   menu <seconds>          until the menu's highlight is drawn (its first item on a colour
#                           of its own, not the picture's black)
#   run [-detached] <command>  /path/to/the/program and its arguments (first line); -detached:
#                           the terminal is not the program's controlling one (as for a door
#                           program that is handed a line), so its hang-up sends no SIGHUP and
#                           shows only as the end of the input
#   exit <seconds>          waits that long for the end (last line)
#   slow <bytes> <seconds>  from here on the terminal takes that many bytes at each interval

# Script lines for a coder who types the answers of tests/data/forms/coder.keys (see
# form_typist.bash), each once the page shows its question: the form is coder.frm.
fault_coder_script() {
    local question keys rest key
    echo "wait 60 Press Enter"
    echo "send b'\\r'"
    echo "menu 30"
    echo "sleep 0.5"
    echo "send b'\\r'"
    while IFS=$'\t' read -r question keys; do
        case "$question" in '#'* | '') continue ;; esac
        echo "row 30 22 $question"
        rest=$keys
        while [ -n "$rest" ]; do
            if [ "${rest:0:1}" = "{" ]; then
                key=${rest%%\}*}
                rest=${rest#*\}}
                case "$key" in
                    "{Enter") echo "send b'\\r'" ;;
                    "{Esc") echo "send b'\\x1b'"; echo "sleep 0.2" ;;
                    "{BS") echo "send b'\\x7f'" ;;
                    "{Left") echo "send b'\\x1b[D'" ;;
                esac
            else
                echo "type ${rest%%\{*}"
                rest=${rest#"${rest%%\{*}"}
            fi
        done
    done <"$(dirname "${BASH_SOURCE[0]}")/../data/forms/coder.keys"
}
