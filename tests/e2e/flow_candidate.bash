# Shared by the flow end-to-end scripts (sourced; named .bash so it is not run as a test): a
# candidate who goes through the intro and the menu and answers every question, and the credits
# the run leaves on the terminal. Needs terminal_lib.bash sourced first.
export LC_ALL=C.UTF-8

# The page shows the text exactly, within $2 seconds (default 30).
flow_wait_text() { term_wait_match F "$1" "${2:-30}"; }

# Through the intro: Enter once the prompt sweeps. The menu is ready when its own bar is drawn
# over the picture's lettering: the highlighted item on blue. (The picture's lettering is in
# capitals too while the program's font is loaded.)
flow_to_menu() {
    local i
    flow_wait_text "Press Enter" 60 || fail "no prompt to press Enter"
    term_keys Enter
    for ((i = 0; i < 300; i++)); do
        tmux -L "$term_sock" capture-pane -e -p -t run |
            grep -qE $'48;(2;0;0;170|5;19)m( |\e\\[[0-9;]*m)*APPLY AS CODER' && return 0
        sleep 0.1
    done
    fail "no menu"
}

# Answers every question: $1 for the handle, $2 for the abbreviation, nothing for the rest. Each
# answer waits for its question, so no key is typed ahead of the program. Ends with the run.
flow_answer_all() {
    local handle="$1" abbreviation="$2" screen question previous="" count=0 i
    while [ ! -s "$term_work/exit" ]; do
        # A question is on row 22 only while the form's panel shows a section title on row 20;
        # the exit picture may carry letters on row 22 too.
        screen=$(term_screen)
        question=$(sed -n 22p <<<"$screen")
        if [ "$question" = "$previous" ] || ! grep -q '[A-Za-z]' <<<"$question" ||
            ! sed -n 20p <<<"$screen" | grep -qi 'Information'; then
            sleep 0.1
            continue
        fi
        case "${question,,}" in
            *"handle."*) term_keys -l -- "$handle" ;;
            *"abbreviation."*) term_keys -l -- "$abbreviation" ;;
        esac
        term_keys Enter
        previous="$question"
        count=$((count + 1))
        [ "$count" -le 60 ] || fail "more than 60 questions"
        # Wait for the next question, or the exit's first picture.
        for ((i = 0; i < 100; i++)); do
            [ "$(term_screen | sed -n 22p)" != "$previous" ] && break
            sleep 0.1
        done
    done
    flow_questions=$count
}

# The credits the run leaves at the top of the terminal: lines 1 to 5, the reminder naming $1
# when given, and the last line.
flow_expected_credits() {
    printf '%s\n' " ■ Thanx for Using RAVIVOZU;" " ■ 100% Hand-Coded by Silent_Lantern [QRB];" \
        " ■ ANSI Made by Brimox [QRB];" " ■ Quorbel ASCII Logo Made by Dusk Reel [VeLD];" \
        " ■ [Press Enter] Prompt made by GlintMarrow [KaLYPo]"
    [ -n "${1:-}" ] && printf '%s\n' " ■ Don't forget to send your form ($1) w/ your sample work..."
    printf '%s\n' " ■ Quitting ya' back to DOS."
}

# The credits on the terminal are exactly the expected ones, with nothing below them.
flow_check_credits() {
    local expected shown
    expected=$(flow_expected_credits "${1:-}")
    shown=$(term_screen | sed 's/ *$//' | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}')
    [ "$shown" = "$expected" ] || {
        echo "credits on the terminal:" >&2
        term_screen >&2
        echo "expected:" >&2
        echo "$expected" >&2
        return 1
    }
}
