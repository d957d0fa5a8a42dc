#!/bin/bash
# The include rule's check (tests/include_rule.py) on a checkout of its own under this README:
# a door file that includes the terminal's header fails it, as does a folder the table lacks;
# what the table allows passes, a test's include of anything among it.
#   $1 build directory, $2 source directory
. "$(dirname "$0")/common.bash"
need git python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
check=$src/tests/include_rule.py

repo=$work/repo
mkdir -p "$repo/pc/door" "$repo/pc/line" "$repo/pc/terminal" "$repo/tests/unit"
cp "$src/README.md" "$repo/"
echo '#include "pc/line/line_host.h"' >"$repo/pc/door/door_host.cpp"
echo '#include "pc/door/door_host.h"' >"$repo/tests/unit/door_test.cpp"
touch "$repo/pc/line/line_host.h" "$repo/pc/terminal/screen_writer.h"
git -C "$repo" init -q
git -C "$repo" add .
out=$(python3 "$check" "$repo") || fail "what the table allows fails: $out"

echo '#include "pc/terminal/screen_writer.h"' >>"$repo/pc/door/door_host.cpp"
out=$(python3 "$check" "$repo") && fail "a door file including the terminal's header passes"
grep -qF 'pc/door/door_host.cpp:2: pc/door/ may not include pc/terminal/screen_writer.h' <<<"$out" ||
    fail "the door's include is not named: $out"

git -C "$repo" checkout -q pc/door/door_host.cpp
mkdir "$repo/extra"
echo 'int x;' >"$repo/extra/x.cpp"
git -C "$repo" add extra
out=$(python3 "$check" "$repo") && fail "a folder the table lacks passes"
grep -qF "extra/x.cpp: its folder is not in README" <<<"$out" || fail "the folder is not named: $out"

echo "ok: the include rule's check passes what the table allows and finds what breaks it"
