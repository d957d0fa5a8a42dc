#!/usr/bin/env bash
# Makes the README's pictures in docs/images/ with vgashot: moments of scripted runs, drawn dot
# for dot as the window shows them (720x400, square pixels).
#   tools/vgashot/readme_images.sh BUILD_DIR
set -euo pipefail
shot="$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)/tools/vgashot/vgashot"
src=$(cd "$(dirname "$0")/../.." && pwd)
out=$src/docs/images
mkdir -p "$out"

# The coder's answers of the end-to-end tests as a vgashot key script, in code page 437.
coder=$(grep -v '^#' "$src/tests/data/forms/coder.keys" | cut -f2 | tr -d '\n' |
    sed -e 's/{Enter}/<enter>/g' -e 's/{Esc}/<esc>/g' -e 's/{BS}/<bs>/g' -e 's/{Left}/<left>/g' |
    iconv -f UTF-8 -t CP437)

# The intro's first picture with its prompt, as it waits for Enter.
"$shot" --keys '<enter><esc>' --key 1="$out/intro.png" -- NOSOUND
# The menu, faded in, as it waits for a choice.
"$shot" --keys '<enter><esc>' --key 2="$out/menu.png" -- NOSOUND
# The first question, its answer typed and about to be confirmed (key 14 is its Enter).
"$shot" --keys "<enter><enter>$coder" --key 14="$out/question.png" -- NOSOUND
# The exit picture, between its fade-in and its fade-out.
"$shot" --keys '<enter><esc>' --at 10000="$out/exit.png" -- NOSOUND
# The credits after a whole application, with the reminder that names the form file.
"$shot" --keys "<enter><enter>$coder" --end "$out/credits.png" -- NOSOUND
ls -l "$out"
