#!/bin/bash
# Whole runs of the real program in a terminal, with and without "NOVGA": the intro's prompt,
# a choice on the menu bar, every question answered, the form file named after the
# abbreviation, the credits with the reminder left on the terminal, and exit code 0.
. "$(dirname "$0")/common.bash"
. "$(dirname "$0")/terminal_lib.bash"
. "$(dirname "$0")/flow_candidate.bash"

# options | menu keys | abbreviation | form name | kind word | lines in the form | questions
while IFS='|' read -r options keys abbreviation name kind lines questions; do
    # shellcheck disable=SC2086  # the options are words
    term_start "$bin" NOSOUND $options
    flow_to_menu
    for key in $keys; do term_keys "$key"; sleep 0.1; done
    flow_answer_all "Neo" "$abbreviation"
    code=$(term_wait_exit 60) || fail "$options: no exit"
    [ "$code" = 0 ] || fail "$options: exit code $code, not 0"
    [ "$flow_questions" = "$questions" ] || fail "$options: $flow_questions questions, not $questions"
    form="$term_work/$name"
    [ -f "$form" ] || fail "$options: no $name; the folder holds: $(ls "$term_work")"
    [ -e "$term_work/QRB-APP.FRM" ] && fail "$options: QRB-APP.FRM is still there"
    [ "$(wc -l <"$form")" = "$lines" ] || fail "$options: $name has $(wc -l <"$form") lines"
    [ "$(sed -n 6p "$form")" = $'Apply form for: '"$kind"$'\r' ] ||
        fail "$options: line 6 is '$(sed -n 6p "$form")'"
    grep -q $'Handle\\.:   Neo\r$' "$form" || fail "$options: the handle is not in $name"
    [ "$(tail -n 1 "$form")" = $'<EOF>\r' ] || fail "$options: $name does not end in <EOF>"
    flow_check_credits "$name" || fail "$options: credits"
    term_check_modes || fail "$options: terminal modes"
    echo "ok: ${options:-VGA}: $name ($kind, $questions questions), credits, exit 0"
    term_stop
done <<'EOF_CASES'
|End Enter|ab|AB-APP.FRM|Writer |32|22
NOVGA|Right Enter|  |-APP.FRM|DistSite|43|33
EOF_CASES
