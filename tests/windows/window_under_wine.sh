#!/usr/bin/env bash
# ravivozu-vga.exe under wine on an X server draws what the rasteriser draws: the intro's prompt
# is a frame of that moment of the run (vgashot --match) and the menu is the rasteriser's menu
# pixel for pixel; keys reach it, and Ctrl+C ends the run with 255 once a key is pressed.
#   $1 the Windows build, $2 the sources, $3 the native build (for vgashot)
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
native=${3:+$(cd "$3" && pwd)}
shot=$native/tools/vgashot/vgashot
. "$src/tests/support/skips.bash"
need wine Xvfb
[ -x "$shot" ] || skip "no native build given"
for tool in xdotool xwininfo import convert compare; do
    command -v $tool >/dev/null || { echo "FAIL: $tool is missing (dev.sh test installs it)"; exit 1; }
done

. "$src/tests/support/scratch.bash"
keep_scratch_where KEEP_WINDOW_TEST /tmp/wine_window_test_kept
fail() {
    echo "FAIL: $*"
    exit 1
}

. "$src/tests/support/x_display.bash"
start_display 1280x1024
# A wine server of the prefix that a console program started (with no display) would give this
# window no desktop: the test runs alone, so it waits for that one to end.
wineserver -w
now_ms() { echo $(($(date +%s%N) / 1000000)); }

mkdir "$work/run"
t0=$(now_ms)
(
    cd "$work/run" || exit
    set +e
    wine "$build/programs/ravivozu-vga.exe" NOSOUND </dev/null >"$work/out.txt" 2>"$work/wine.log"
    echo $? >"$work/rc"
) &
pids+=($!)
wid=$(window_named '^RAVIVOZU' 60) ||
    fail "no window appeared: $(tail -5 "$work/wine.log")"
xdotool windowmove --sync "$wid" 0 0 windowsize --sync "$wid" 720 540 mousemove 360 270
sleep 1
# With no window manager a key can be lost while wine takes the focus: each step below looks
# for the key's effect and gives the key again where there is none.
key() { xdotool windowfocus --sync "$wid" key "$@"; }

# The picture part of the window: 720x400, centred; two grabs in a row must agree.
grab() {
    local w h
    eval "$(xwininfo -id "$wid" | awk '/Width:/{print "w=" $2} /Height:/{print "h=" $2}')"
    for _ in $(seq 50); do
        import -window "$wid" "$work/grab1.png"
        import -window "$wid" "$work/grab2.png"
        if compare -metric AE "$work/grab1.png" "$work/grab2.png" null: 2>/dev/null; then
            convert "$work/grab1.png" -crop "720x400+$(((w - 720) / 2))+$(((h - 400) / 2))" \
                +repage "$1"
            return 0
        fi
    done
    return 1
}

# The prompt is still from about 4 s into the run; wine's start-up comes before the run's clock.
# F12 gives square pixels, the picture dot for dot: tried until the picture is a frame of the
# run (a lost F12 is given again; one too many gives 4:3 back, and the next square pixels).
sleep 4
matched=
for _ in $(seq 6); do
    key F12
    sleep 1
    t1=$(($(now_ms) - t0))
    grab "$work/prompt.png" || continue
    if "$shot" --match "$work/prompt.png" --from 0 --to "$t1" -- NOSOUND >"$work/match.txt" 2>&1
    then
        matched=1
        break
    fi
done
[ -n "$matched" ] || fail "the prompt is no frame of the run's first $t1 ms: $(cat "$work/match.txt")"
[ "$(convert "$work/prompt.png" -format %k info:)" -gt 2 ] || fail "the prompt shows no picture"
echo "the intro's prompt matches: $(head -1 "$work/match.txt")"

# Enter: the menu, the rasteriser's pixel for pixel. Enter again only while the prompt shows.
"$shot" --keys '<enter><esc>' --key 2="$work/menu_want.png" -- NOSOUND 2>/dev/null
is_menu() { compare -metric AE "$work/menu.png" "$work/menu_want.png" null: 2>"$work/diff.txt"; }
for _ in $(seq 5); do
    key Return
    for _ in $(seq 6); do
        sleep 0.5
        grab "$work/menu.png" && is_menu && break 2
    done
    "$shot" --match "$work/menu.png" --from 0 --to $(($(now_ms) - t0)) -- NOSOUND \
        >/dev/null 2>&1 || break
done
is_menu || fail "the menu differs from the rasteriser's in $(cat "$work/diff.txt") pixels"
echo "the menu is the rasteriser's, pixel for pixel"

# Ctrl+C ends the run; the window says so and waits for a key, then the run's code is 255.
for _ in $(seq 5); do
    key ctrl+c
    sleep 1
    xdotool getwindowname "$wid" 2>/dev/null | grep -q ended && break
done
xdotool getwindowname "$wid" | grep -q ended || fail "the window does not say that the run ended"
[ ! -s "$work/rc" ] || fail "the window closed without waiting for a key"
for _ in $(seq 5); do
    key space 2>/dev/null || true
    for _ in $(seq 20); do [ -s "$work/rc" ] && break 2; sleep 0.1; done
done
[ "$(cat "$work/rc" 2>/dev/null)" = 255 ] || fail "Ctrl+C ended the run with '$(cat "$work/rc" 2>/dev/null)', not 255"
echo "Ctrl+C ended the run with 255"
