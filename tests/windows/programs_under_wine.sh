#!/usr/bin/env bash
# The Windows programs under wine say what the Linux ones say: --version and --help byte for
# byte, also the window program's in the console it was started from; the reader lists, shows and exports the forms of a folder with an accented name as the
# Linux reader does, and in a console shows them in UTF-8 whatever its code page. The zip holds
# what a user needs.
#   $1 the Windows build, $2 the sources, $3 the native build (for the Linux programs)
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
native=${3:+$(cd "$3" && pwd)}
. "$src/tests/support/skips.bash"
need wine
[ -x "$native/programs/ravivozu-forms" ] || skip "no native build given"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}
# Wine's own complaints go to standard error; what is compared is standard output.
win() { wine "$@" 2>>"$work/wine.log"; }

for program in ravivozu ravivozu-vga ravivozu-forms; do
    for option in --version --help; do
        win "$build/programs/$program.exe" "$option" >"$work/win.txt" ||
            fail "$program.exe $option failed"
        "$native/programs/$program" "$option" >"$work/linux.txt"
        cmp -s "$work/win.txt" "$work/linux.txt" ||
            fail "$program.exe $option differs: $(diff "$work/linux.txt" "$work/win.txt" | head)"
    done
done
echo "--version and --help as on Linux"

# Started from a console, the window program gets no standard handles from Windows (bare_start
# starts it so): its answers still reach that console, as the characters of the Linux program's.
for option in --version --help; do
    script -qec "wine $(printf %q "$build/tests/bare_start.exe") $(printf %q "$build/programs/ravivozu-vga.exe") $option" \
        /dev/null </dev/null >"$work/console.txt" 2>&1 || fail "ravivozu-vga.exe $option in a console failed"
    # What the console adds: CR before each line end, and its cursor's hiding and showing.
    tr -d '\r' <"$work/console.txt" | sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' >"$work/win.txt"
    "$native/programs/ravivozu-vga" "$option" >"$work/linux.txt"
    cmp -s "$work/win.txt" "$work/linux.txt" ||
        fail "ravivozu-vga.exe $option in a console: $(diff "$work/linux.txt" "$work/win.txt" | head)"
done
echo "ravivozu-vga.exe's --version and --help in the console it was started from"

# A folder named in accented letters, with a finished and an unfinished form.
folder="$work/Formulaire déposé"
mkdir "$folder"
cp "$src/tests/data/forms/coder.frm" "$folder/AB-APP.FRM"
head -c 900 "$src/tests/data/forms/artist.frm" >"$folder/QRB-APP.FRM"
touch -d '2026-05-01 10:00:00' "$folder/AB-APP.FRM"
touch -d '2026-05-02 11:30:00' "$folder/QRB-APP.FRM"
cd "$work"
for command in "Formulaire déposé" "export|Formulaire déposé|--csv" \
               "export|Formulaire déposé|--json" "show|Formulaire déposé/AB-APP.FRM"; do
    IFS='|' read -r -a args <<<"$command"
    win "$build/programs/ravivozu-forms.exe" "${args[@]}" >"$work/win.txt" ||
        fail "ravivozu-forms.exe ${args[*]} failed"
    "$native/programs/ravivozu-forms" "${args[@]}" >"$work/linux.txt"
    # The Windows reader names a file of a folder with Windows' separator.
    sed 's|Formulaire déposé\\|Formulaire déposé/|g' "$work/win.txt" >"$work/win-slash.txt"
    cmp -s "$work/win-slash.txt" "$work/linux.txt" ||
        fail "ravivozu-forms.exe ${args[*]} differs: $(diff "$work/linux.txt" "$work/win-slash.txt" | head)"
done
echo "the reader's list, export and show as on Linux"

# In a console (wine makes one on a terminal) the reader writes the characters themselves: the
# form's box drawing arrives as UTF-8 whatever the console's code page.
script -qec "wine $(printf %q "$build/programs/ravivozu-forms.exe") show 'Formulaire déposé/AB-APP.FRM'" \
    /dev/null </dev/null >"$work/console.txt" 2>&1 || fail "ravivozu-forms.exe show in a console failed"
for text in "■/ General Information /■" "──────────" "Silent Kite"; do
    grep -qF "$text" "$work/console.txt" || fail "the console lacks '$text': $(head -c 300 "$work/console.txt")"
done
echo "the reader's show in a console in the form's own characters"

zip=$(ls "$build"/ravivozu-*-win64.zip)
unzip -Z1 "$zip" | sed 's|^[^/]*/||' | sort >"$work/zip.txt"
for entry in ravivozu.exe ravivozu-vga.exe ravivozu-forms.exe ravivozu-door.bat README.txt \
             licences/RAVIVOZU.txt \
             licences/SDL2.txt licences/Nuked-OPL3.txt; do
    grep -qx "$entry" "$work/zip.txt" || fail "the zip lacks $entry"
done
echo "the zip holds the programs, the README and the licences"
