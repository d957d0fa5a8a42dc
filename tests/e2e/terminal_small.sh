#!/bin/bash
# A run in a terminal of 80x24, the size many terminals open at: the machine waits behind the
# notice, its clock held, so the intro starts from its beginning once the terminal is large
# enough, stops again where it was when the terminal shrinks in the middle of it, and keys
# pressed at the notice in the menu move nothing.
. "$(dirname "$0")/common.bash"
. "$(dirname "$0")/terminal_lib.bash"
. "$(dirname "$0")/flow_candidate.bash"

# The intro's pictures, fades and flashes take a few seconds before the prompt to press Enter;
# held longer than that, a run that went on blind would show the prompt at once.
prompt_not_yet() {  # prompt_not_yet <tenths of a second>
    local i
    for ((i = 0; i < $1; i++)); do
        term_screen | grep -qiF "Press Enter" && return 1
        sleep 0.1
    done
}

term_columns=80 term_rows=24 term_start "$bin" NOSOUND
term_wait_for 'This one is 80 x 24\.' 10 || fail "no notice with the size at 80x24"
term_screen | grep -qF "Ctrl+C" || fail "the notice does not say how to quit"
term_keys Enter
sleep 5
term_resize 80 25
term_wait_page 5 || fail "no page at 80x25"
prompt_not_yet 10 || fail "the intro ran on while the terminal was too small"

# Shrunk again in the middle of the intro, and held there long enough for the rest of it.
term_resize 80 24
term_wait_for 'This one is 80 x 24\.' 5 || fail "no notice in the middle of the intro"
sleep 5
term_resize 80 25
term_wait_page 5 || fail "no page after the second notice"
prompt_not_yet 5 || fail "the intro's time ran on behind the notice"
flow_to_menu
sleep 0.5  # keys pressed while the menu fades in are dropped

# At the menu: the highlight (the item of the bottom row on a blue background) stays where it
# was whatever is pressed at the notice.
# The characters of the bottom row drawn on blue; the foreground of a space does not show, so
# the terminal may hold any there.
bar() {
    tmux -L "$term_sock" capture-pane -e -p -S 24 -E 24 -t run | perl -CS -ne '
        chomp;
        my ($back, $out) = ("", "");
        while (/\G(?:\e\[([0-9;]*)m|(.))/gs) {
            if (defined $2) {
                $out .= $2 if $back eq "0;0;170";
                next;
            }
            my @p = split /;/, $1 eq "" ? "0" : $1;
            for (my $i = 0; $i < @p; $i++) {
                if ($p[$i] == 38 || $p[$i] == 48) {
                    my $n = $p[$i + 1] == 2 ? 3 : 1;
                    $back = join ";", @p[$i + 2 .. $i + 1 + $n] if $p[$i] == 48;
                    $i += 1 + $n;
                } elsif ($p[$i] == 0 || $p[$i] == 49) {
                    $back = "";
                }
            }
        }
        print $out;'
}
menu=$(bar)
[ "$menu" = " APPLY AS CODER " ] || fail "the highlight is not on the first item: $menu"
term_resize 80 24
term_wait_for 'This one is 80 x 24\.' 5 || fail "no notice at the menu"
term_keys Down Down End Enter
sleep 0.5
term_resize 80 25
term_wait_page 5 || fail "no menu after the notice"
sleep 0.3
[ "$(bar)" = "$menu" ] || fail "keys pressed at the notice moved the highlight"
term_keys Down
sleep 0.3
[ "$(bar)" != "$menu" ] || fail "keys do not work again once the terminal is large enough"
term_keys C-c
code=$(term_wait_exit) || fail "no exit after Ctrl+C"
[ "$code" = 255 ] || fail "exit code $code"
term_check_modes || fail "terminal modes"

# Ctrl+C at the notice ends the run, in the middle of a wait that would never end. With tmux's
# status line on, the notice says that the line is what takes the missing row.
term_status=on term_columns=80 term_rows=24 term_start "$bin" NOSOUND
term_wait_for 'This one is 80 x 24\.' 10 || fail "no notice at 80x24"
term_screen | grep -qF "tmux's status line takes a row of it (tmux set status off)," ||
    fail "the notice does not name tmux's status line: $(term_screen)"
term_keys C-c
code=$(term_wait_exit 5) || fail "Ctrl+C at the notice did not end the run"
[ "$code" = 255 ] || fail "exit code $code after Ctrl+C at the notice"
echo "ok: the machine held behind the notice, the intro and the menu as they were"
