# Sourced by the tests of the window's keys on other keyboard layouts: the Linux window
# (tests/e2e/window_layouts.sh) and the Windows one under wine (tests/windows/). Each layout of
# the table below is set on the X server, the program started after it (wine reads the layout
# when it starts), its first question answered with the layout's keys, and the form file the
# run leaves is compared byte for byte with what those keys type.
# The caller has `work`, `pids` and `fail` (as tests/support/x_display.bash asks) and an X
# display of its own; the form it compares against is tests/data/forms/coder.frm ($src).

# layout, then each key as xdotool presses it on that layout (the modifiers held, the key named
# by the symbol it has there) and the character it types. AltGr is ISO_Level3_Shift; a dead key
# followed by a letter types one character. German: shifted punctuation, the AltGr letters, the
# umlauts and ß, Y and Z changed places. French: the digits row shifted, its own letters
# unshifted, the AltGr row, and A, Q, W, Z where AZERTY has them.
layout_keys=(
    "de shift+7 / shift+0 = shift+2 \" shift+ssharp ? shift+numbersign ' shift+plus * shift+less >
        ISO_Level3_Shift+q @ ISO_Level3_Shift+7 { ISO_Level3_Shift+8 [ ISO_Level3_Shift+9 ]
        ISO_Level3_Shift+0 } ISO_Level3_Shift+ssharp \\ ISO_Level3_Shift+less |
        ssharp ß odiaeresis ö adiaeresis ä udiaeresis ü shift+udiaeresis Ü dead_acute+e é
        y y z z numbersign # less <"
    "fr shift+ampersand 1 shift+eacute 2 shift+quotedbl 3 shift+apostrophe 4 shift+parenleft 5
        shift+minus 6 shift+egrave 7 shift+underscore 8 shift+ccedilla 9 shift+agrave 0
        shift+parenright ° shift+comma ? shift+semicolon . shift+colon / exclam ! eacute é
        egrave è ccedilla ç agrave à ugrave ù twosuperior ² shift+asterisk µ
        ISO_Level3_Shift+quotedbl # ISO_Level3_Shift+apostrophe { ISO_Level3_Shift+parenleft [
        ISO_Level3_Shift+minus | ISO_Level3_Shift+egrave \` ISO_Level3_Shift+underscore \\
        ISO_Level3_Shift+ccedilla ^ ISO_Level3_Shift+agrave @ ISO_Level3_Shift+parenright ]
        ISO_Level3_Shift+equal } dead_circumflex+e ê a a q q w w z z"
)

# The form of a run that answered its first question with $1 (UTF-8) and was then broken off:
# the coder's form up to the Handle, the answer as the form writes it (in code page 437, each
# word's first letter capital, the others small), and the next question's start.
form_with_handle() {
    python3 - "$src/tests/data/forms/coder.frm" "$1" <<'EOF'
import re, sys
lines = open(sys.argv[1], 'rb').read().split(b'\r\n')
handle = next(i for i, line in enumerate(lines) if b'Handle.:' in line)
answer = re.sub(r'[A-Za-z]+', lambda m: m[0][0].upper() + m[0][1:].lower(), sys.argv[2])
head = lines[handle].split(b':   ')[0] + b':   '
abbreviation = lines[handle + 1].split(b':   ')[0] + b':   '
sys.stdout.buffer.write(b'\r\n'.join(lines[:handle] + [head + answer.encode('cp437')]) + b'\r\n' +
                        abbreviation)
EOF
}

# picture_still WINDOW FOLDER: two grabs of the window a third of a second apart agree.
picture_still() {
    import -window "$1" "$2/before.png" 2>/dev/null || return 1
    sleep 0.33
    import -window "$1" "$2/now.png" 2>/dev/null || return 1
    compare -metric AE "$2/before.png" "$2/now.png" null: 2>/dev/null
}

# The working form file of the run in folder $1 once the program waits for its first answer.
handle_asked() { grep -qaF "Handle.:   " "$1/QRB-APP.FRM" 2>/dev/null; }

# type_on_layouts NAME COMMAND...: for each layout, COMMAND started (in its own folder under
# $work/NAME-LAYOUT) with the layout set, the Coder chosen, the layout's keys typed as the first
# answer, Enter, Ctrl+C, a key; then its exit code and form checked.
type_on_layouts() {
    local name=$1 entry layout keys wanted typed key wid i
    shift
    for entry in "${layout_keys[@]}"; do
        read -r -d "" -a keys <<<"$entry" || true
        layout=${keys[0]}
        setxkbmap "$layout" || fail "setxkbmap $layout failed"
        local run="$work/$name-$layout"
        mkdir -p "$run"
        (
            cd "$run" || exit
            set +e
            "$@" </dev/null >"$run/out.txt" 2>"$run/err.txt"
            echo $? >"$run/rc"
        ) &
        pids+=($!)
        wid=$(window_named '^RAVIVOZU' 60) ||
            fail "$name $layout: no window appeared: $(tail -5 "$run/err.txt")"
        xdotool windowmove --sync "$wid" 0 0 mousemove 100 100
        # Enter at the intro's prompt (up 4 s into the run, and moving), then Enter on the
        # menu's first choice, the Coder, once the menu stands still. Each is given again where
        # the window took none (wine's window gets no keys for a moment after it appears), but
        # never while one may still be on its way: an Enter too many answers the first question.
        sleep 5
        xdotool windowfocus --sync "$wid" key Return
        for i in $(seq 30); do
            [ -e "$run/QRB-APP.FRM" ] && break
            if picture_still "$wid" "$run"; then
                xdotool windowfocus --sync "$wid" key Return
                for _ in $(seq 30); do [ -e "$run/QRB-APP.FRM" ] && break; sleep 0.2; done
            elif ((i % 8 == 0)); then
                xdotool windowfocus --sync "$wid" key Return
            fi
        done
        for _ in $(seq 40); do handle_asked "$run" && break; sleep 0.25; done
        handle_asked "$run" || fail "$name $layout: the first question was not asked"
        wanted=
        typed=()
        for ((i = 1; i < ${#keys[@]}; i += 2)); do
            key=${keys[i]}
            # A dead key: pressed alone, then the letter it goes with.
            if [[ $key == dead_* ]]; then typed+=("${key%+*}" "${key#*+}"); else typed+=("$key"); fi
            wanted+=${keys[i + 1]}
        done
        xdotool windowfocus --sync "$wid" key --delay 60 "${typed[@]}" Return
        for _ in $(seq 40); do grep -qaF "Abbreviation.:   " "$run/QRB-APP.FRM" && break; sleep 0.25; done
        for _ in $(seq 5); do
            xdotool windowfocus --sync "$wid" key ctrl+c
            sleep 0.5
            xdotool getwindowname "$wid" 2>/dev/null | grep -q ended && break
        done
        for _ in $(seq 5); do
            xdotool windowfocus --sync "$wid" key space 2>/dev/null || true
            for _ in $(seq 20); do [ -s "$run/rc" ] && break 2; sleep 0.1; done
        done
        [ "$(cat "$run/rc" 2>/dev/null)" = 255 ] ||
            fail "$name $layout: the run ended with '$(cat "$run/rc" 2>/dev/null)', not 255"
        form_with_handle "$wanted" >"$run/wanted.frm"
        cmp -s "$run/QRB-APP.FRM" "$run/wanted.frm" ||
            fail "$name $layout: the answer typed is not '$wanted': $(grep -aF "Handle.:" "$run/QRB-APP.FRM" | iconv -f CP437 -t UTF-8)"
        echo "$name, $layout layout: typed '$wanted' into the form"
    done
}
