#!/bin/bash
# A caller on a terminal that takes UTF-8 (telnet or nc from a modern terminal): the door tells
# it from a code page 437 client at the start by the cursor's column after a test glyph, and
# sends it the page in UTF-8 with the same 16 colours. Its screen, read as UTF-8, is the code
# page 437 caller's glyph for glyph (the control-range pictures that a code page 437 client
# would take as controls come as themselves); its typed UTF-8 answers give the exact form. On
# either client no cell of the menu is left in the client's own background, which a terminal
# with a light theme shows white.
. "$(dirname "$0")/common.bash"
. "$(dirname "$0")/door_lib.bash"
fault_scratch

door_call utf8 --utf8 --keys "$door_keys" pty "$bin" NOSOUND &
utf8=$!
door_call cp437 --skip socket "$bin" NOSOUND &
cp437=$!
wait $utf8 || fail "the UTF-8 run did not go as scripted"
wait $cp437 || fail "the code page 437 run did not go as scripted"
door_check utf8 0 SK-APP.FRM
door_check cp437 0 -

python3 - "$work/utf8.json" "$work/cp437.json" <<'PY' || fail "the UTF-8 caller's menu is not the page"
import json, sys
utf8 = json.load(open(sys.argv[1]))["menu"].split("\n")
cp437 = json.load(open(sys.argv[2]))["menu"].split("\n")
# The pictures a code page 437 client is sent another glyph for: 07h-0Ah, 0Ch, 0Dh, 1Bh.
substituted = set("\u2022\u25d8\u25cb\u25d9\u2640\u266a\u2190")
wrong = []
for r in range(25):
    a, b = (utf8[r] if r < len(utf8) else "").ljust(80), (cp437[r] if r < len(cp437) else "").ljust(80)
    for c in range(80):
        if a[c] != b[c] and a[c] not in substituted:
            wrong.append((r + 1, c + 1, a[c], b[c]))
if wrong or "\ufffd" in "".join(utf8):
    print("cells (row, column, UTF-8, CP437):", wrong[:10])
    sys.exit(1)
PY
door_field utf8 menu | grep -qF "CHOOSE THE KIND OF MEMBERSHIP YOU ARE APPLYING FOR:" ||
    fail "the UTF-8 menu: $(door_field utf8 menu)"
door_field utf8 screen | grep -qF "Don't forget to send your form (SK-APP.FRM)" ||
    fail "the UTF-8 credits: $(door_field utf8 screen)"
for name in utf8 cp437; do
    [ "$(door_field $name menu_own)" = 0 ] ||
        fail "$name: $(door_field $name menu_own) cells of the menu in the client's own background"
done
echo "ok: UTF-8 caller: the page glyph for glyph in UTF-8, form exact, every black cell black"
