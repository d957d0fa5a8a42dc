#!/bin/bash
# The Debian package: it builds from this tree, lintian finds no error and no warning but the
# ones the README explains, and it holds exactly the programs, the manual pages, the desktop
# entry, the icons and the machine-readable copyright that names the embedded console font. Its
# version and its library dependencies are the build's; its manual page renders without a
# warning; its programs answer --version with the package's version.
#   $1 build directory, $2 source directory
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
. "$(dirname "$0")/terminal_lib.bash"
for tool in dpkg-buildpackage lintian man; do
    command -v $tool >/dev/null || fail "$tool is missing (dev.sh test installs it)"
done
work=$build/package-test
trap 'rm -rf "$work"' EXIT

deb=$("$src/tools/package/build_deb.sh" "$work" | tail -n1) || fail "the package did not build"
[ -f "$deb" ] || fail "no package: $deb"
version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
[ "$(basename "$deb")" = "ravivozu_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb" ] ||
    fail "the package is named $(basename "$deb")"
echo "ok: built $(basename "$deb")"

# Warnings that are explained in the README's Install section.
explained='initial-upload-closes-no-bugs'
lintian "$deb" >"$work/lintian" 2>&1
grep '^E: ' "$work/lintian" && fail "lintian reports errors"
grep '^W: ' "$work/lintian" | grep -vE " ($explained)( |$)" && fail "lintian warns of the above"
echo "ok: lintian: no error, no warning but $explained"

# The files, links with their targets, and nothing else.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' |
    sort >"$work/files"
{
    for program in ravivozu ravivozu-vga ravivozu-forms; do echo "./usr/bin/$program"; done
    echo ./usr/share/applications/ravivozu-vga.desktop
    echo ./usr/share/doc/ravivozu/changelog.Debian.gz
    echo ./usr/share/doc/ravivozu/copyright
    for size in 16 32 48 64 128 256; do
        echo "./usr/share/icons/hicolor/${size}x$size/apps/ravivozu.png"
    done
    echo './usr/share/man/man1/ravivozu-vga.1.gz -> ravivozu.1.gz'
    echo ./usr/share/man/man1/ravivozu.1.gz
    echo ./usr/share/man/man1/ravivozu-forms.1.gz
} | sort >"$work/want"
diff "$work/want" "$work/files" >"$work/files.diff" || fail "the files (- missing, + extra):
$(cat "$work/files.diff")"
echo "ok: the package holds the programs, manual pages, desktop entry, icons and copyright"

# `cmake --install` with a prefix of one's own installs the same, but the package's documents
# (and its manual pages uncompressed).
cmake --install "$(echo "$work"/src/obj-*)" --prefix "$work/prefix" >/dev/null ||
    fail "cmake --install failed"
(cd "$work/prefix" && find . -type l -printf '%p -> %l\n' -o -type f -printf '%p\n') |
    sed 's|^\./|./usr/|' | sort >"$work/installed"
grep -v '/usr/share/doc/' "$work/files" | sed 's/\.gz//g' |
    diff - "$work/installed" >"$work/installed.diff" ||
    fail "cmake --install (- missing, + extra):
$(cat "$work/installed.diff")"
echo "ok: cmake --install with a prefix installs the same files"

dpkg-deb -x "$deb" "$work/root"
root=$work/root
# The dependencies come from the programs' shared libraries.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libsdl2-2.0-0 libadplug; do
    grep -q "$lib" <<<"$depends" || fail "Depends has no $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
for program in ravivozu ravivozu-vga ravivozu-forms; do
    said=$("$root/usr/bin/$program" --version </dev/null | head -n1)
    [ "$said" = "$program ${version%-*}" ] || fail "$program --version: '$said', not '$program ${version%-*}'"
done
echo "ok: version $version in the package and the programs, dependencies $depends"

copyright=$root/usr/share/doc/ravivozu/copyright
head -n1 "$copyright" | grep -qF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not machine-readable"
grep -q 'default8x16' "$copyright" && grep -q 'console-data' "$copyright" &&
    grep -q '^License: GPL-2$' "$copyright" || fail "the copyright file does not name the embedded font"
grep -qx 'Icon=ravivozu' "$root/usr/share/applications/ravivozu-vga.desktop" ||
    fail "the desktop entry names another icon"
for size in 16 32 48 64 128 256; do
    png=$root/usr/share/icons/hicolor/${size}x$size/apps/ravivozu.png
    # Width and height stand in the PNG header, as 4-byte numbers from byte 16.
    read -r w h < <(od -An -tu1 -j16 -N8 "$png" |
        awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
    [ "$w $h" = "$size $size" ] || fail "the ${size}x$size icon is ${w}x$h"
done
echo "ok: copyright names the font; the desktop entry's icon is there in every size"

# Rendered as man shows it: no warning, and every part a user looks for.
for page in ravivozu-forms ravivozu-vga ravivozu; do
    MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" \
        >"$work/page" 2>"$work/page.err" || fail "man $page failed: $(cat "$work/page.err")"
    [ ! -s "$work/page.err" ] || fail "man $page warns: $(cat "$work/page.err")"
    [ $page = ravivozu-forms ] && cp "$work/page" "$work/forms-page"
done
for part in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS FILES 'EXIT STATUS' ENVIRONMENT EXAMPLES \
    'SEE ALSO'; do
    grep -qx "$part" "$work/page" || fail "the manual page has no $part"
done
for word in NOVGA NOSOUND QRB-APP.FRM 255 128+n DISPLAY TERM; do
    grep -qF -- "$word" "$work/page" || fail "the manual page does not tell of $word"
done
for part in NAME SYNOPSIS DESCRIPTION COMMANDS OPTIONS DIAGNOSTICS 'EXIT STATUS' ENVIRONMENT \
    EXAMPLES 'SEE ALSO'; do
    grep -qx "$part" "$work/forms-page" || fail "the forms reader's manual page has no $part"
done
for word in QRB-AP2.FRM --csv --json finished unfinished; do
    grep -qF -- "$word" "$work/forms-page" ||
        fail "the forms reader's manual page does not tell of $word"
done
echo "ok: the manual pages render without a warning and have every part"
