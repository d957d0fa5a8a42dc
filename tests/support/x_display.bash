# Sourced by the tests that need an X server: start_display gives the test one of its own.
# The caller has `work` (its scratch folder), `pids` (the processes its cleanup ends, the last
# first) and `fail`.

# start_display <width>x<height>: Xvfb on a screen of that size in 24-bit colour, no network,
# its number as DISPLAY once it answers. It does not reset when its last client leaves, so a
# client that comes after another finds the keyboard map and settings as the test left them.
start_display() {
    exec 5>"$work/display"
    Xvfb -displayfd 5 -noreset -screen 0 "${1}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    exec 5>&-
    local _
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=:$(cat "$work/display")
    for _ in $(seq 100); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
}

# window_named <pattern> <seconds>: the id of the first window whose name matches, once there is
# one. xdotool gives up on the whole search when a window goes while it walks the tree (as wine's
# passing windows do), so each search is tried again until the time is up.
window_named() {
    local wid _
    for _ in $(seq $(($2 * 5))); do
        wid=$(xdotool search --name "$1" 2>/dev/null | head -1) || true
        [ -n "$wid" ] && echo "$wid" && return 0
        sleep 0.2
    done
    return 1
}
