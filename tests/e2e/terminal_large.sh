#!/bin/bash
# A terminal larger than the page: the page in its middle, black all around it; resized, the
# page moves to the new middle.
. "$(dirname "$0")/common.bash"
. "$(dirname "$0")/terminal_lib.bash"
. "$(dirname "$0")/flow_candidate.bash"

# The page's place: the first and last rows with something on them, and the least indent.
page_box() {
    term_screen | awk '
        /[^ ]/ { if (!first) first = NR; last = NR
                 match($0, /^ */); if (indent == "" || RLENGTH < indent) indent = RLENGTH }
        END { print first, last, indent }'
}

# The first $2 cells of screen row $1, below empty rows, are black blanks. (tmux leaves out the
# blanks at a row's end whatever their colour, and names a colour where it changes, so only the
# top row of the page tells.)
margin_is_black() {  # margin_is_black <row from 1> <columns>
    local row
    row=$(tmux -L "$term_sock" capture-pane -e -p -S $(($1 - 1)) -E $(($1 - 1)) -t run)
    [[ "$row" == $'\e[48;5;16m'"$(printf "%$2s")"* ]]
}

term_columns=100 term_rows=30 term_start "$bin" NOSOUND NOVGA
flow_to_menu
# The menu fills all 25 rows: rows 3 to 27, from column 11 on (its art has a blank first row
# and a two-column margin).
read -r first last indent < <(page_box)
[ "$first" -ge 3 ] && [ "$last" -le 27 ] && [ "$last" -ge 26 ] ||
    fail "the page is on rows $first to $last of 30, not 3 to 27"
[ "$indent" -ge 10 ] && [ "$indent" -le 13 ] || fail "the page starts at column $((indent + 1))"
margin_is_black 4 10 || fail "the 10 columns left of the page are not black"

term_resize 120 40
for ((i = 0; i < 50; i++)); do
    read -r first last indent < <(page_box)
    [ "$first" -ge 8 ] && break
    sleep 0.1
done
[ "$first" -ge 8 ] && [ "$last" -le 32 ] && [ "$last" -ge 31 ] ||
    fail "after a resize to 120x40 the page is on rows $first to $last, not 8 to 32"
[ "$indent" -ge 20 ] && [ "$indent" -le 23 ] || fail "after the resize it starts at column $((indent + 1))"
margin_is_black 9 20 || fail "the border is not black after the resize"
term_keys C-c
code=$(term_wait_exit) || fail "no exit after Ctrl+C"
[ "$code" = 255 ] || fail "exit code $code"
echo "ok: the page in the middle of 100x30 and of 120x40, black around it"
