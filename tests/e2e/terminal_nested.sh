#!/bin/bash
# GNU screen and dvtm inside tmux, as people nest them (tmux's TMUX, and the outer terminal's
# variables, passed on inside): the program talks to the multiplexer nearest it. Neither erases
# in the current colour, so the page's black must be written: no cell of the page shows the
# terminal's default background at the prompt or at the menu. Neither keeps a title stack, so
# no title is set, and none is left after the run.
. "$(dirname "$0")/common.bash"
# In a UTF-8 locale, as people run them: without one, GNU screen inside tmux shows most of the
# page's cells on the terminal's own background whatever the program sends.
export LC_ALL=C.UTF-8
. "$(dirname "$0")/terminal_lib.bash"
need screen dvtm

# Cells of the page's 80x25 on the terminal's default background, from a capture with its
# colours.
default_cells() {
    /usr/bin/python3 - "$1" <<'PY'
import sys, pyte
data = open(sys.argv[1], "rb").read().decode("utf-8", "replace").replace("\n", "\r\n")
screen = pyte.Screen(80, 26)
pyte.Stream(screen).feed(data)
print(sum(screen.buffer[y][x].bg == "default" for y in range(25) for x in range(80)))
PY
}

check() {  # check <screen|dvtm>
    local name=$1 inner shot
    term_setup
    printf 'set -g status off\nset -g default-terminal tmux-256color\nset -sg escape-time 0\n' \
        >"$term_work/tmux.conf"
    printf '#!/bin/sh\ncd %q || exit 1\n%q NOSOUND\necho "EXIT=$?"\nsleep 60\n' "$term_work" \
        "$bin" >"$term_work/run.sh"
    chmod +x "$term_work/run.sh"
    printf 'startup_message off\n' >"$term_work/screenrc"
    export SCREENDIR="$term_work/screens"
    mkdir -m 700 "$SCREENDIR"
    case $name in
        screen) inner="screen -c $term_work/screenrc $term_work/run.sh" ;;
        dvtm) inner="dvtm -M $term_work/run.sh" ;;
    esac
    # The outer terminal's variables, as an xterm around tmux passes them on.
    XTERM_VERSION='XTerm(379)' COLORTERM=truecolor term_columns=80 term_rows=26 \
        term_session "$inner"
    for shot in prompt menu; do
        if [ $shot = prompt ]; then
            term_wait_for "Press Enter" 60 || fail "$name: no prompt: $(term_screen)"
        else
            term_keys Enter
            term_wait_for "APPLY AS CODER" 30 || fail "$name: no menu: $(term_screen)"
        fi
        sleep 1.5
        tmux -L "$term_sock" capture-pane -p -e -N -t run >"$term_work/$shot.txt"
        local n
        n=$(default_cells "$term_work/$shot.txt")
        [ -z "${KEEP_NESTED:-}" ] || cp "$term_work/$shot.txt" /tmp/fades/nested-$name-$shot.txt
        [ "$n" = 0 ] || fail "$name: $n cells of the $shot on the terminal's default background"
    done
    term_keys Escape
    term_wait_for "EXIT=0" 30 || fail "$name: the run did not end with 0: $(term_screen)"
    local title
    title=$(tmux -L "$term_sock" display -p -t run '#{pane_title}')
    [ "$title" != RAVIVOZU ] || fail "$name: the title RAVIVOZU left after the run"
    term_stop
    echo "ok: $name in tmux: the page black throughout, no title left"
}

check screen
if command -v dvtm >/dev/null; then
    check dvtm
else
    echo "dvtm is not installed: only GNU screen tried"
fi
