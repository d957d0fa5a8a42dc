#!/bin/bash
# --help and --version print their text on standard output and end with 0 before anything of a
# run is made: in a terminal, not one byte but the text reaches it and its modes stay as they
# were; with a display that cannot be opened and a sound driver that would record to a file,
# neither a window nor a sound device is tried; an output that takes nothing fails the command.
#   $1 build directory, $2 source directory
. "$(dirname "$0")/common.bash"
. "$(dirname "$0")/terminal_lib.bash"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
version=$(package_version "$src")
[ -n "$version" ] || fail "no version at the head of debian/changelog"

for program in ravivozu ravivozu-vga; do
    bin=$build/programs/$program
    [ -x "$bin" ] || fail "no binary at $bin"
    for word in --help --version; do
        what="$program $word"
        # In a terminal of its own, between two looks at the terminal's modes.
        script -q -e -c "stty -g; $(printf %q "$bin") NOVGA $word nosound; echo EXIT=\$?; stty -g" \
            "$work/typescript" </dev/null >/dev/null || fail "$what: script failed"
        sed -e '1d' -e '$d' "$work/typescript" | tr -d '\r' >"$work/session"
        [ "$(sed -n 1p "$work/session")" = "$(grep -m1 '^EXIT=' -A1 "$work/session" | sed -n 2p)" ] ||
            fail "$what: the terminal's modes changed: $(cat "$work/session")"
        grep -qx 'EXIT=0' "$work/session" || fail "$what: $(grep EXIT= "$work/session")"
        ! grep -q $'\e' "$work/typescript" ||
            fail "$what: sent control sequences: $(grep $'\e' "$work/typescript" | head -2 | cat -v)"
        sed -e '1d' -e '/^EXIT=/,$d' "$work/session" >"$work/shown"

        # No terminal and a display to open a window on (that fails), a sound driver that writes
        # to a file: only the text, on standard output.
        (
            cd "$work" || exit 99
            DISPLAY=:65432 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/audio \
                "$bin" $word </dev/null >"$work/out" 2>"$work/err"
        )
        code=$?
        [ "$code" = 0 ] || fail "$what with no terminal: exit code $code: $(cat "$work/err")"
        [ ! -s "$work/err" ] || fail "$what with no terminal: said: $(head -3 "$work/err")"
        [ ! -e "$work/audio" ] || fail "$what opened a sound device"
        cmp -s "$work/out" "$work/shown" ||
            fail "$what: the terminal showed other text than standard output took"
        case $word in
            --help) head -n1 "$work/out" | grep -qxF "Usage: $program [NOVGA] [NOSOUND]" ||
                        fail "$what: $(head -n1 "$work/out")" ;;
            --version) head -n1 "$work/out" | grep -qxF "$program $version" ||
                           fail "$what: '$(head -n1 "$work/out")', not '$program $version'" ;;
        esac
        echo "ok: $what: text only, exit 0, terminal untouched, no window, no sound device"

        for output in closed full; do
            case $output in
                closed) "$bin" $word >&- 2>"$work/err" ;;
                full) "$bin" $word >/dev/full 2>"$work/err" ;;
            esac
            code=$?
            [ "$code" = 1 ] || fail "$what, output $output: exit code $code, not 1"
            grep -qF "$program: cannot write to standard output" "$work/err" ||
                fail "$what, output $output: said '$(cat "$work/err")'"
        done
        echo "ok: $what: an output that takes nothing fails with 1"
    done
done

# Without the word the same environments make a run: the window is tried (and fails on a display
# that is not there), and a run in a terminal with its music opens the sound device at once. So the checks
# above would have seen either. (With no terminal and no display the run is a door, which opens
# no sound device on the server.)
(
    cd "$work" || exit 99
    DISPLAY=:65432 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/audio \
        "$build/programs/ravivozu-vga" NOSOUND </dev/null >/dev/null 2>"$work/err"
)
code=$?
[ "$code" = 1 ] || fail "a run on a display that is not there: exit code $code, not 1"
(
    cd "$work" || exit 99
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=disk \
        SDL_DISKAUDIOFILE="$work/audio" "$build/programs/ravivozu" </dev/null >/dev/null 2>&1
)
code=$?
[ "$code" = 255 ] || fail "a door run with its input at its end: exit code $code, not 255"
[ ! -e "$work/audio" ] || fail "a door run opened a sound device"
(
    cd "$work" || exit 99
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio" script -q -e -c \
        "timeout --foreground 3 $(printf %q "$build/programs/ravivozu")" /dev/null </dev/null >/dev/null 2>&1
)
[ -e "$work/audio" ] || fail "a run in a terminal with the disk sound driver wrote no sound file"
echo "ok: without the words, runs in those environments try the window and the sound device"
