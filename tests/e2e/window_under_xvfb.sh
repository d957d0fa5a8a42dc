#!/usr/bin/env bash
# The real window on an X server: what it shows, pixel for pixel, is the rasteriser's picture of
# the same moment of the run (vgashot --match), at one and at two screen pixels a dot, after
# resizes up and down, drawn by the processor or by the renderer's textured passes (which give
# the same pixels at 4:3 too); keys typed into it reach the program (a whole application gives
# the same form as typed into a terminal); Ctrl+C ends the run with 255 and leaves the last picture up until a key; a window
# manager's close ends the run with 255 at once, in ravivozu-vga and in ravivozu started with
# no terminal, and keeps what was confirmed of the form; under a window manager F11 makes the
# window full screen with the picture centred in whole multiples, and gives its size back.
#   $1 build directory, $2 source directory
set -euo pipefail
. "$(dirname "$0")/common.bash"
# xdotool types the answers' accented letters only in a UTF-8 locale.
export LC_ALL=C.UTF-8
vga=$build/programs/ravivozu-vga
shot=$build/tools/vgashot/vgashot

need Xvfb xdotool xwininfo import convert compare openbox
need_python Xlib

. "$src/tests/support/scratch.bash"
keep_scratch_where KEEP_WINDOW_TEST /tmp/window_test_kept
fail() {
    echo "FAIL: $*"
    exit 1
}

. "$(dirname "$0")/../support/x_display.bash"
# A display of our own, on a screen large enough for the window at twice its size. It keeps
# the keys given to the accented letters below from one run to the next.
start_display 1600x1200
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
# The GL driver behind the window keeps what it allocates and is unloaded before the leak
# check could name it, so that check would fail every run for memory that is not ours.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Starts the program ($2, ravivozu-vga unless given) in $work/$1 (its form file goes there),
# with no terminal (with its standard descriptors closed when $3 is "closed", as some desktops
# start programs), and sets $run_pid, $run_t0, $wid.
start() {
    local program=${2:-$vga}
    mkdir -p "$work/$1"
    run_t0=$(now_ms)
    (
        set +e
        cd "$work/$1" || exit
        if [ "${3:-}" = closed ]; then
            "$program" NOSOUND <&- >&- 2>&- &
        else
            "$program" NOSOUND </dev/null >"$work/$1.out" 2>&1 &
        fi
        echo $! >"$work/$1.pid"
        wait $!
        echo $? >"$work/$1.rc"
    ) &
    for _ in $(seq 50); do [ -s "$work/$1.pid" ] && break; sleep 0.1; done
    run_pid=$(cat "$work/$1.pid")
    pids+=($run_pid)
    wid=$(timeout 20 xdotool search --sync --name '^RAVIVOZU' | head -1) ||
        fail "no window appeared: $(cat "$work/$1.out")"
    # Its size at start depends on the screen; the test wants it at once the shown size.
    xdotool windowmove --sync "$wid" 0 0 windowsize --sync "$wid" 720 540 mousemove 360 270
    sleep 1  # mapped and taking keys
    xdotool key F12  # square pixels: the picture dot for dot
}

# Writes the picture part of the window to $1: the window's contents cropped to the picture
# at `scale` dots a pixel, square pixels, centred. Two grabs in a row must agree, so that a
# picture caught while the window was being drawn is not taken for one it showed.
grab() {
    local out=$1 scale=$2 w h
    eval "$(xwininfo -id "$wid" | awk '/Width:/{print "w=" $2} /Height:/{print "h=" $2}')"
    local pw=$((720 * scale)) ph=$((400 * scale))
    for _ in $(seq 50); do
        import -window "$wid" "$work/grab1.png"
        import -window "$wid" "$work/grab2.png"
        if compare -metric AE "$work/grab1.png" "$work/grab2.png" null: 2>/dev/null; then
            convert "$work/grab1.png" -crop "${pw}x${ph}+$(((w - pw) / 2))+$(((h - ph) / 2))" \
                +repage "$out"
            return 0
        fi
    done
    echo "the window never held one picture for two grabs" >&2
    return 1
}

# Writes the whole window to $1, once two grabs in a row agree.
grab_whole() {
    for _ in $(seq 50); do
        import -window "$wid" "$work/grab1.png"
        import -window "$wid" "$work/grab2.png"
        if compare -metric AE "$work/grab1.png" "$work/grab2.png" null: 2>/dev/null; then
            mv "$work/grab1.png" "$1"
            return 0
        fi
    done
    echo "the window never held one picture for two grabs" >&2
    return 1
}

colours() { convert "$1" -format %k info:; }

wait_exit() {  # $1 run name, $2 seconds
    for _ in $(seq $(($2 * 10))); do [ -s "$work/$1.rc" ] && return 0; sleep 0.1; done
    fail "$1 did not end within $2 s"
}

# Waits until the window shows a picture of the run of key script $1 from $2 ms of it on (a
# picture that goes on or repeats shows within 5 s of that).
wait_for_picture() {
    for _ in $(seq 40); do
        grab "$work/wait.png" 1 &&
            "$shot" --keys "$1" --match "$work/wait.png" --from "$2" --to $(($2 + 5000)) \
                -- NOSOUND >/dev/null 2>&1 &&
            return 0
        sleep 0.2
    done
    fail "the window never showed the picture of '$1' from $2 ms on"
}

# When key $2 of key script $1 is taken, in ms of the run.
key_time() {
    "$shot" --keys "$1" --list -- NOSOUND 2>/dev/null | awk -v n="$2" '$2 == n && /taken/ { print int($5) }'
}

# When the run waits for Enter at the prompt, for a choice at the menu, for the first answer.
prompt_ms=$(key_time '<enter>' 1)
menu_ms=$(key_time '<enter><enter>' 2)
question_ms=$(key_time '<enter><enter>x' 3)

# ---- Run A: the intro's prompt, the menu at two sizes, Ctrl+C --------------------------------
start a
sleep 4.5
t1=$(($(now_ms) - run_t0))
grab "$work/prompt.png" 1 || fail "no still picture of the prompt"
t2=$(($(now_ms) - run_t0))
[ "$(colours "$work/prompt.png")" -gt 2 ] || fail "the intro's prompt shows no picture"
# The window's clock starts after the process does, by as much as start-up takes.
"$shot" --match "$work/prompt.png" --from $((t1 > 3000 ? t1 - 3000 : 0)) --to $((t2 + 100)) \
    -- NOSOUND >"$work/match.txt" || fail "the prompt at ${t1}-${t2} ms is no frame of that time: $(cat "$work/match.txt")"
echo "prompt at ${t1}-${t2} ms of the window matches: $(head -1 "$work/match.txt")"
# Xvfb has no direct rendering: the window draws in software without a renderer made only to
# learn that, so no GL library is loaded and, without music, the run is one thread.
! grep -qE 'libGL|libEGL|_dri\.so|libgallium' "/proc/$run_pid/maps" ||
    fail "GL libraries loaded: $(grep -oE '[^/]*(libGL|libEGL|_dri\.so|libgallium)[^ ]*' "/proc/$run_pid/maps" | sort -u | tr '\n' ' ')"
[ "$(ls "/proc/$run_pid/task" | wc -l)" = 1 ] ||
    fail "threads besides the program's own: $(cat /proc/"$run_pid"/task/*/comm | tr '\n' ' ')"

xdotool key Return
sleep 5
grab "$work/menu.png" 1 || fail "no still picture of the menu"
"$shot" --keys '<enter><esc>' --key 2="$work/menu_want.png" -- NOSOUND
[ "$(colours "$work/menu.png")" -gt 2 ] || fail "the menu shows no picture"
compare -metric AE "$work/menu.png" "$work/menu_want.png" null: 2>"$work/diff.txt" ||
    fail "the menu differs from the rasteriser's picture in $(cat "$work/diff.txt") pixels"

# At 4:3 and a size of no whole multiple the picture is filtered; run G below compares it with
# the renderer's own filtering.
xdotool key F12 windowsize --sync "$wid" 1000 700
sleep 1
grab_whole "$work/menu_4to3.png" || fail "no still picture of the menu at 4:3"
[ "$(colours "$work/menu_4to3.png")" -gt 2 ] || fail "the menu at 4:3 shows no picture"
xdotool key F12

# Twice the size: every dot becomes 2x2 pixels.
xdotool windowsize --sync "$wid" 1440 1080
sleep 1
grab "$work/menu2.png" 2 || fail "no still picture of the menu"
"$shot" --keys '<enter><esc>' --scale 2 --match "$work/menu2.png" -- NOSOUND >"$work/match.txt" ||
    fail "the menu at twice the size is no frame of the run"

# Right, then Ctrl+C: the run ends with 255, the picture stays up with its "^C" until a key.
xdotool key Right ctrl+c
for _ in $(seq 50); do
    xdotool getwindowname "$wid" | grep -q ended && break
    sleep 0.1
done
xdotool getwindowname "$wid" | grep -q ended || fail "the window does not say that the run ended"
[ ! -s "$work/a.rc" ] || fail "the window closed without waiting for a key"
grab "$work/ended.png" 2 || fail "no still picture after Ctrl+C"
"$shot" --keys '<enter><right><break>' --scale 2 --match "$work/ended.png" -- NOSOUND \
    >"$work/match.txt" || fail "the picture after Ctrl+C is no frame of the run"
# Back to the first size: the window drawn whole again, one pixel a dot.
xdotool windowsize --sync "$wid" 720 540
sleep 1
grab "$work/ended1.png" 1 || fail "no still picture after the resize back"
"$shot" --keys '<enter><right><break>' --match "$work/ended1.png" -- NOSOUND \
    >"$work/match.txt" || fail "the picture after the resize back is no frame of the run"
xdotool key space
wait_exit a 5
[ "$(cat "$work/a.rc")" = 255 ] || fail "Ctrl+C ended with $(cat "$work/a.rc"), not 255"

# ---- Run C: a coder's whole application typed into the window -----------------------------
# The answers of tests/data/forms/coder.keys, accented letters included, must give the same form
# byte for byte as typed into a terminal. The letters that the keyboard map lacks get keys of
# their own first, as on a keyboard that has them: xdotool would otherwise lend them a key only
# for the moment of the press, and a slow client can read the press after it is given back.
# $1 "give" gives each letter of $2 beyond ASCII a spare key; "check" fails for any that has none.
letter_keys() {
    /usr/bin/python3 - "$1" "$2" <<'EOF'
import sys
from Xlib import display
mode, text = sys.argv[1], sys.argv[2]
d = display.Display()
first, last = d.display.info.min_keycode, d.display.info.max_keycode
mapping = d.get_keyboard_mapping(first, last - first + 1)
keysym = lambda c: ord(c) if ord(c) <= 0xFF else 0x01000000 + ord(c)
letters = sorted({c for c in text if ord(c) > 0x7E})
if mode == "give":
    free = [first + i for i, syms in enumerate(mapping) if not any(syms)]
    for code, c in zip(free, letters):
        d.change_keyboard_mapping(code, [(keysym(c), keysym(c))])
    d.sync()
else:
    mapped = {s for syms in mapping for s in syms}
    missing = [c for c in letters if keysym(c) not in mapped]
    sys.exit(f"no key for {''.join(missing)}" if missing else 0)
EOF
}
answers=$(cut -f2 "$src/tests/data/forms/coder.keys")
letter_keys give "$answers"
# Seen by a client that comes later, as the program and xdotool do.
letter_keys check "$answers" || fail "the accented letters' keys did not stay in the keyboard map"
same_form() {
    cmp "$1" "$2" || {
        diff <(cat -A "$1") <(cat -A "$2") | head -6
        return 1
    }
}
typed_application() {
    start "$1"
    wait_for_picture '' "$prompt_ms"  # the prompt
    xdotool key Return
    wait_for_picture '<enter>' "$menu_ms"  # the menu, waiting
    xdotool key Return  # Coder
    wait_for_picture '<enter><enter>' "$question_ms"  # the first question
    while IFS=$'\t' read -r question keys; do
        case "$question" in '#'* | '') continue ;; esac
        while [ -n "$keys" ]; do
            if [ "${keys:0:1}" = "{" ]; then
                key=${keys%%\}*}
                keys=${keys#*\}}
                case "$key" in
                    "{Enter") xdotool key Return ;;
                    "{Esc") xdotool key Escape ;;
                    "{BS") xdotool key BackSpace ;;
                    "{Left") xdotool key Left ;;
                    *) fail "unknown key $key}" ;;
                esac
            else
                text=${keys%%\{*}
                keys=${keys:${#text}}
                xdotool type --delay 15 -- "$text"
            fi
        done
        sleep 0.3
    done <"$src/tests/data/forms/coder.keys"
    for _ in $(seq 300); do
        xdotool getwindowname "$wid" | grep -q ended && break
        sleep 0.1
    done
    xdotool getwindowname "$wid" | grep -q ended || fail "the run did not end after the last answer"
    xdotool key Return
    wait_exit "$1" 5
    [ "$(cat "$work/$1.rc")" = 0 ] || fail "the typed application ended with $(cat "$work/$1.rc"), not 0"
    same_form "$work/$1/SK-APP.FRM" "$src/tests/data/forms/coder.frm"
}
typed_application c ||
    fail "SK-APP.FRM typed into the window is not coder.frm; the folder holds: $(ls "$work/c")"

# ---- Runs B and D: the window manager closes the window during the intro --------------------
# D is ravivozu itself, which opens the window when it has no terminal.
close_window() {
    /usr/bin/python3 - "$wid" <<'EOF'
import sys
from Xlib import X, display, protocol
d = display.Display()
w = d.create_resource_object("window", int(sys.argv[1]))
protocols, delete = d.intern_atom("WM_PROTOCOLS"), d.intern_atom("WM_DELETE_WINDOW")
w.send_event(protocol.event.ClientMessage(window=w, client_type=protocols,
                                          data=(32, [delete, X.CurrentTime, 0, 0, 0])))
d.flush()
EOF
}
for run in b d; do
    if [ $run = b ]; then start b; else start d "$build/programs/ravivozu"; fi
    sleep 1
    close_window
    wait_exit $run 10
    [ "$(cat "$work/$run.rc")" = 255 ] ||
        fail "closing the window ($run) ended with $(cat "$work/$run.rc"), not 255"
    [ -z "$(ls -A "$work/$run")" ] || fail "closing during the intro left files: $(ls "$work/$run")"
done

# ---- Run E: closed in the middle of the form: the confirmed answer is kept -------------------
# Started with its standard descriptors closed: nothing the libraries print reaches the form.
start e "$vga" closed
wait_for_picture '' "$prompt_ms"
xdotool key Return
wait_for_picture '<enter>' "$menu_ms"
xdotool key Return
wait_for_picture '<enter><enter>' "$question_ms"
xdotool type --delay 15 'sILENT kite'
xdotool key Return
xdotool type --delay 15 'sk'  # typed, not confirmed
sleep 0.5
close_window
wait_exit e 10
[ "$(cat "$work/e.rc")" = 255 ] || fail "closing the form ended with $(cat "$work/e.rc"), not 255"
grep -q "Handle.:   Silent Kite" "$work/e/QRB-APP.FRM" ||
    fail "the confirmed answer is not in QRB-APP.FRM: $(ls "$work/e")"
grep -qi "Abbreviation.:   sk" "$work/e/QRB-APP.FRM" && fail "an answer not confirmed is in the form"
# The form up to the first answer, perhaps with the next question's start.
head -n 8 "$src/tests/data/forms/coder.frm" >"$work/e_want"
rest=$(tail -c +$(($(stat -c %s "$work/e_want") + 1)) "$work/e/QRB-APP.FRM")
{ cmp -s -n "$(stat -c %s "$work/e_want")" "$work/e/QRB-APP.FRM" "$work/e_want" &&
    case "$rest" in "" | *"2 Letter Abbreviation.:   ") true ;; *) false ;; esac; } ||
    fail "QRB-APP.FRM is not the form's start: $(cat -A "$work/e/QRB-APP.FRM" | tail -3)"
[ "$(ls -A "$work/e")" = QRB-APP.FRM ] || fail "files beside the form: $(ls -A "$work/e")"

# ---- Run G: the renderer's textured passes, as with a GPU -----------------------------------
# Without a GPU the processor draws the window; a renderer asked for by name draws it through
# its textured passes even here. Both must show the same picture: dot for dot at one pixel a
# dot, and at 4:3 filtered alike to the last pixel.
SDL_RENDER_DRIVER=opengl start g
wait_for_picture '' "$prompt_ms"
xdotool key Return
wait_for_picture '<enter>' "$menu_ms"
xdotool key F12 windowsize --sync "$wid" 1000 700
sleep 1
grab_whole "$work/menu_4to3_textured.png" || fail "no still picture of the textured menu at 4:3"
compare -metric AE "$work/menu_4to3.png" "$work/menu_4to3_textured.png" null: \
    2>"$work/diff.txt" ||
    fail "the menu at 4:3 drawn by the processor and by the renderer differ in $(cat "$work/diff.txt") pixels"
close_window
wait_exit g 10

# ---- Run F: full screen under a window manager, and back -----------------------------------
# F11 asks the window manager for the whole screen: the picture is then centred on it in whole
# multiples; F11 again gives the window its size back.
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1
start f
wait_for_picture '' "$prompt_ms"
xdotool key Return
wait_for_picture '<enter>' "$menu_ms"
window_width() { xwininfo -id "$wid" | awk '/Width:/ { print $2 }'; }
wait_width() {  # $1 pixels, within 5 s
    for _ in $(seq 50); do
        [ "$(window_width)" = "$1" ] && return 0
        sleep 0.1
    done
    return 1
}
xdotool key F11
wait_width 1600 || fail "F11 did not make the window full screen: $(window_width) wide"
sleep 0.5
grab "$work/full.png" 2 || fail "no still picture at full screen"
"$shot" --keys '<enter><esc>' --scale 2 --key 2="$work/full_want.png" -- NOSOUND
compare -metric AE "$work/full.png" "$work/full_want.png" null: 2>"$work/diff.txt" ||
    fail "the full-screen menu differs in $(cat "$work/diff.txt") pixels"
xdotool key F11
wait_width 720 || fail "F11 again did not give the window its size back: $(window_width) wide"
close_window
wait_exit f 10
echo "full screen and back under a window manager"

echo "PASS"
