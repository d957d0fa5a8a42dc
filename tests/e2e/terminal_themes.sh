#!/bin/bash
# The page left in xterm after the run, on a light and on a dark theme: the credits (plain grey
# text) are in the terminal's own colours, so they are dark on white and light on black; the
# menu left by Ctrl+C keeps its own black, so it does not fade into a white background.
. "$(dirname "$0")/common.bash"
need Xvfb xwininfo xterm xdotool convert
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    echo "screenshots: $work (kept)"
    trap - EXIT
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    exit 1
}

. "$(dirname "$0")/../support/x_display.bash"
# The display stays up when one xterm leaves and before the next one comes.
start_display 800x600
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

# run <name> <keys: end|break> <xterm colours...>: the run in an xterm of 80x25 whose cells are
# 7x15 pixels from (2, 2), then a screenshot of the shell's screen after it, in $work/<name>.png.
run() {
    local name=$1 how=$2 wid i
    shift 2
    mkdir "$work/$name"
    xterm -geometry 80x25+0+0 -fa 'DejaVu Sans Mono' -fs 9 -b 2 "$@" -e bash -c \
        "cd '$work/$name' && echo '\$ ravivozu NOVGA NOSOUND' && '$bin' NOVGA NOSOUND; touch done; sleep 60" &
    pids+=($!)
    for ((i = 0; i < 100; i++)); do
        wid=$(xdotool search --class xterm 2>/dev/null | tail -1)
        [ -n "$wid" ] && break
        sleep 0.1
    done
    [ -n "$wid" ] || fail "no xterm window ($name)"
    xdotool windowfocus --sync "$wid" 2>/dev/null
    sleep 3
    xdotool key Return
    sleep 2
    if [ "$how" = break ]; then xdotool key ctrl+c; else xdotool key Escape; fi
    for ((i = 0; i < 300; i++)); do
        [ -e "$work/$name/done" ] && break
        sleep 0.1
    done
    [ -e "$work/$name/done" ] || fail "the run in xterm did not end ($name)"
    sleep 0.5
    import -window root "$work/$name.png"
    # Gone before the next run looks for its window.
    kill "${pids[-1]}" 2>/dev/null
    wait "${pids[-1]}" 2>/dev/null
}

# The darkest and lightest grey in a block of rows (from 1) of the terminal's first 50 columns.
grey() {  # grey <png> <first row> <last row> <minima|maxima|mean>
    convert "$1" -crop "350x$((($3 - $2 + 1) * 15))+2+$((2 + ($2 - 1) * 15))" +repage \
        -colorspace Gray -format "%[fx:int(100*$4)]" info:
}

run light end -bg white -fg black
# Rows 2 to 7: the credits, after the shell's own line.
dark_text=$(grey "$work/light.png" 2 7 minima) light_page=$(grey "$work/light.png" 2 7 mean)
[ "$dark_text" -lt 30 ] || fail "the credits are not dark on a light theme (darkest $dark_text%)"
[ "$light_page" -gt 70 ] || fail "the credits are not on the light theme's white ($light_page%)"

run dark end -bg black -fg gray85
light_text=$(grey "$work/dark.png" 2 7 maxima) dark_page=$(grey "$work/dark.png" 2 7 mean)
[ "$light_text" -gt 60 ] || fail "the credits do not show on a dark theme (lightest $light_text%)"
[ "$dark_page" -lt 40 ] || fail "the credits are not on the dark theme's black ($dark_page%)"

run menu break -bg white -fg black
# The menu's picture fills the screen: on a white theme it is still mostly its own black.
menu=$(grey "$work/menu.png" 3 20 mean)
[ "$menu" -lt 50 ] || fail "the menu left by Ctrl+C is washed out on a light theme ($menu% grey)"
echo "ok: credits dark on white ($dark_text%) and light on black ($light_text%), the menu black ($menu%)"
