#!/bin/bash
# The Debian packages: the source package builds from what a clean clone of the tree holds and
# the binary package (with its debugging symbols) from the source package, with the unit tests
# run and Debian's compiler flags; lintian finds no error and no warning that is not overridden
# with a reason, and every override is used; a binary-only rebuild (binNMU) builds and says its
# version, and an NMU and a backport configure and say theirs. The package holds exactly the
# programs, the manual pages, the README, the desktop entry, the AppStream listing, the icons
# (transparent corners) and a copyright file true to the sources, and the forms reader none of
# the assets the programs embed; the listing and the desktop entry validate; the autopkgtest
# passes, run as autopkgtest runs it.
#   $1 build directory, $2 source directory
. "$(dirname "$0")/common.bash"
. "$(dirname "$0")/terminal_lib.bash"
need dpkg-buildpackage dch lintian man appstreamcli desktop-file-validate convert python3
work=$build/package-test
trap 'rm -rf "$work"' EXIT

mapfile -t built < <("$src/tools/package/build_deb.sh" "$work") || fail "the packages did not build"
dsc=${built[0]:-} deb=${built[1]:-}
[ -f "$dsc" ] && [ -f "$deb" ] || fail "no packages: ${built[*]}"
version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
plain=${version#*:}
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
[ "$(basename "$dsc")" = "ravivozu_$plain.dsc" ] && [ "$(basename "$deb")" = "ravivozu_${plain}_$arch.deb" ] ||
    fail "the packages are named $(basename "$dsc") and $(basename "$deb")"
grep -qx 'Format: 3.0 (native)' "$dsc" || fail "the source package is not native"
tar -tf "$work/ravivozu_$plain.tar.xz" >"$work/source-files"
grep -vF "ravivozu-$plain/" "$work/source-files" | head -3 | grep . &&
    fail "the source package's files are not in one folder ravivozu-$plain"
grep -E '^ravivozu-[^/]+/(build|\.git|node_modules)' "$work/source-files" &&
    fail "the source package holds build output or git's files"
echo "ok: built $(basename "$dsc") and, from it, $(basename "$deb")"

# The build ran the unit tests, and only them, and compiled with Debian's flags alone.
grep -q '^unit *= .*(\([0-9]*\) tests)' "$work/build.log" && grep -q '100% tests passed' "$work/build.log" ||
    fail "the build ran no unit tests"
grep -qE '^(e2e|web) ' "$work/build.log" && fail "the build ran tests that need a terminal or display"
grep -E '/usr/bin/c\+\+ .* -o ' "$work/build.log" | grep -E -- '-O3|-DNDEBUG' | head -1 | grep . &&
    fail "a compile line has flags of its own besides Debian's"
echo "ok: the unit tests ran at build time ($(grep -o '^unit *= .*' "$work/build.log"))"

# The debugging symbols, in a package of their own.
dbgsym=$work/ravivozu-dbgsym_${plain}_$arch.deb
dpkg-deb -c "$dbgsym" 2>/dev/null | grep -q '/usr/lib/debug/\.build-id/.*\.debug$' ||
    fail "no debugging symbols in $dbgsym"

# lintian, over both uploads (the source package, the binary packages and their .changes): no
# error, every warning overridden, every override used and with its reason above it.
lintian --pedantic -I "$work/ravivozu_${plain}_source.changes" \
    "$work/ravivozu_${plain}_$arch.changes" >"$work/lintian" 2>&1
grep -E '^[EW]: |unused-override|mismatched-override' "$work/lintian" && fail "lintian reports the above"
# The uploads, for lintian of other releases.
rm -rf "$build/package-uploads" && mkdir "$build/package-uploads" &&
    cp "$work"/ravivozu*_"$plain"[._]* "$build/package-uploads/"
for overrides in "$src/debian/source/lintian-overrides" "$src/debian/ravivozu.lintian-overrides"; do
    awk 'NF == 0 { reason = 0; next } /^#/ { reason = 1; next } !reason { print; bad = 1 }
         END { exit bad }' "$overrides" || fail "an override of $overrides has no reason"
done
echo "ok: lintian: no error, no warning$(grep -qE '^[IPX]: ' "$work/lintian" && printf '; notes: %s' "$(grep -E '^[IPX]: ' "$work/lintian" | cut -d' ' -f3 | sort -u | tr '\n' ' ')")"

# The files, links with their targets, and nothing else.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' |
    sort >"$work/files"
{
    for program in ravivozu ravivozu-vga ravivozu-forms; do echo "./usr/bin/$program"; done
    echo ./usr/share/applications/org.quorbel.Ravivozu.desktop
    echo ./usr/share/doc/ravivozu/README.md.gz
    echo ./usr/share/doc/ravivozu/changelog.gz
    echo ./usr/share/doc/ravivozu/copyright
    for size in 16 32 48 64 128 256; do
        echo "./usr/share/icons/hicolor/${size}x$size/apps/ravivozu.png"
    done
    echo './usr/share/man/man1/ravivozu-vga.1.gz -> ravivozu.1.gz'
    echo ./usr/share/man/man1/ravivozu.1.gz
    echo ./usr/share/man/man1/ravivozu-forms.1.gz
    echo ./usr/share/lintian/overrides/ravivozu
    echo ./usr/share/metainfo/org.quorbel.Ravivozu.metainfo.xml
} | sort >"$work/want"
diff "$work/want" "$work/files" >"$work/files.diff" || fail "the files (- missing, + extra):
$(cat "$work/files.diff")"
echo "ok: the package holds the programs, manual pages, desktop entry, listing, icons and copyright"

# `cmake --install` with a prefix of one's own installs the same, but the package's documents and
# lintian overrides (and its manual pages uncompressed).
cmake --install "$(echo "$work"/src/obj-*)" --prefix "$work/prefix" >/dev/null ||
    fail "cmake --install failed"
(cd "$work/prefix" && find . -type l -printf '%p -> %l\n' -o -type f -printf '%p\n') |
    sed 's|^\./|./usr/|' | sort >"$work/installed"
grep -vE '/usr/share/(doc|lintian)/' "$work/files" | sed 's/\.gz//g' |
    diff - "$work/installed" >"$work/installed.diff" ||
    fail "cmake --install (- missing, + extra):
$(cat "$work/installed.diff")"
echo "ok: cmake --install with a prefix installs the same files"

dpkg-deb -x "$deb" "$work/root"
root=$work/root
# The forms reader links what it uses alone: not one of the fonts, pictures or songs the
# programs embed is in it (each is found in ravivozu, so the search would see it).
python3 - "$src" "$root/usr/bin" <<'PY' || fail "the forms reader holds the assets above"
import gzip, sys
src, bin = sys.argv[1:]
adapter = gzip.open("/usr/share/consolefonts/default8x16.psf.gz").read()[4:4 + 4096]
assets = {"console-data's font": adapter, "font.f16": open(src + "/assets/font.f16", "rb").read()}
for name in ("menu.bin", "intro1.bin", "prompt.bin", "intro.hsc", "form.hsc"):
    assets[name] = open(src + "/assets/" + name, "rb").read()
program, reader = (open(bin + "/" + p, "rb").read() for p in ("ravivozu", "ravivozu-forms"))
bad = 0
for name, data in assets.items():
    piece = data[len(data) // 2:len(data) // 2 + 64]
    if piece not in program:
        print("the search cannot see %s: it is not in ravivozu either" % name); bad = 1
    elif piece in reader:
        print("ravivozu-forms holds %s" % name); bad = 1
sys.exit(bad)
PY
echo "ok: the forms reader holds none of the fonts, pictures and songs ravivozu embeds"
# The dependencies come from the programs' shared libraries; the embedded font is named.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libsdl2-2.0-0 libadplug; do
    grep -q "$lib" <<<"$depends" || fail "Depends has no $lib: $depends"
done
built_using=$(dpkg-deb -f "$deb" Built-Using)
[ "$built_using" = "$(dpkg-query -W -f '${source:Package} (= ${source:Version})' console-data)" ] ||
    fail "Built-Using: '$built_using'"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
[ "$(dpkg-deb -f "$deb" Multi-Arch)" = foreign ] || fail "the package is not Multi-Arch: foreign"
grep -q '^Vcs-Git: ' "$dsc" && grep -q '^Vcs-Browser: ' "$dsc" || fail "the source package names no Vcs"
echo "ok: version $version, Built-Using: $built_using, dependencies $depends"

# One licence statement, word for word, in --version, the manual page, the README and the
# copyright file.
licence='Licence GPL-2.0-only: the program embeds console fonts under that licence; its own code is GPL-2.0-or-later.'
one_line() { tr -s ' \n' '  ' | sed 's/^ //'; }
for program in ravivozu ravivozu-vga ravivozu-forms; do
    "$root/usr/bin/$program" --version </dev/null >"$work/version"
    [ "$(head -n1 "$work/version")" = "$program $version" ] ||
        fail "$program --version: '$(head -n1 "$work/version")', not '$program $version'"
    one_line <"$work/version" | grep -qF "$licence" || fail "$program --version: $(cat "$work/version")"
done
for page in ravivozu ravivozu-forms; do
    MANWIDTH=200 LC_ALL=C.UTF-8 man -l "$root/usr/share/man/man1/$page.1.gz" 2>/dev/null | one_line |
        grep -qF "$licence" || fail "the manual page $page does not say: $licence"
done
one_line <"$src/README.md" | grep -qF "$licence" || fail "the README does not say: $licence"
copyright=$root/usr/share/doc/ravivozu/copyright
sed -n '/^Comment:/,/^$/p' "$copyright" | sed 's/^Comment://' | one_line | grep -qF "$licence" ||
    fail "the copyright file does not say: $licence"
echo "ok: the same licence statement in --version, the manual pages, the README and the copyright"

# The copyright file: machine-readable; every artist the credits name; the font's glyphs that
# are console-data's, as it says.
head -n1 "$copyright" | grep -qF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not machine-readable"
grep -o 'by [A-Z][A-Za-z_ ]* \[[A-Za-z]*\]' "$src/app/exit_sequence.cpp" | sed 's/^by //' |
    while read -r artist; do
        grep -qF "Copyright: 2026 $artist" "$copyright" ||
            grep -qF "           2026 $artist" "$copyright" || fail "the copyright file does not name $artist"
    done || exit 1
same=$(python3 - "$src/assets/font.f16" <<'PY'
import gzip, sys
console = gzip.open("/usr/share/consolefonts/default8x16.psf.gz").read()[4:4 + 4096]
font = open(sys.argv[1], "rb").read()
same = [c for c in range(256) if font[16 * c:16 * c + 16] == console[16 * c:16 * c + 16]]
spans, start = [], None
for c in range(257):
    if c in same and start is None:
        start = c
    elif c not in same and start is not None:
        spans.append("%02Xh-%02Xh" % (start, c - 1))
        start = None
print(len(same), " and ".join(spans))
PY
)
sed -n '/^Files: assets\/font.f16/,/^$/p' "$copyright" | one_line |
    grep -qF "other ${same%% *} glyphs, the codes ${same#* }, are byte for byte the glyphs of console-data's default8x16" ||
    fail "the copyright file is not true to font.f16: its glyphs of console-data are ${same}"
echo "ok: the copyright file names every artist of the credits and the font's $same glyphs of console-data"

# The desktop entry and the listing: valid, one ID, the window started as from a desktop; the
# icons in every size, their corners transparent.
desktop=$root/usr/share/applications/org.quorbel.Ravivozu.desktop
metainfo=$root/usr/share/metainfo/org.quorbel.Ravivozu.metainfo.xml
desktop-file-validate "$desktop" >"$work/desktop" 2>&1 && [ ! -s "$work/desktop" ] ||
    fail "desktop-file-validate: $(cat "$work/desktop")"
appstreamcli validate --no-net "$metainfo" >"$work/appstream" 2>&1 ||
    fail "appstreamcli validate: $(cat "$work/appstream")"
for program in ravivozu ravivozu-vga ravivozu-forms; do
    grep -qF "<binary>$program</binary>" "$metainfo" || fail "the listing does not provide $program"
done
grep -qF '<launchable type="desktop-id">org.quorbel.Ravivozu.desktop</launchable>' "$metainfo" &&
    grep -qF '<id>org.quorbel.Ravivozu</id>' "$metainfo" || fail "the listing names another ID"
grep -qx 'Exec=ravivozu-vga --desktop' "$desktop" && grep -qx 'Icon=ravivozu' "$desktop" ||
    fail "the desktop entry starts another program or elsewhere, or names another icon"
for size in 16 32 48 64 128 256; do
    png=$root/usr/share/icons/hicolor/${size}x$size/apps/ravivozu.png
    m=$((size - 1)) c=$((size / 2))
    # The corners are the ground; the middle is the Q's black inside, which stays.
    read -r w h corners middle < <(convert "$png" -format \
        "%w %h %[fx:p{0,0}.a+p{$m,0}.a+p{0,$m}.a+p{$m,$m}.a] %[fx:p{$c,$c}.a]\n" info:)
    [ "$w $h" = "$size $size" ] || fail "the ${size}x$size icon is ${w}x$h"
    [ "$corners $middle" = "0 1" ] ||
        fail "the ${size}x$size icon: corners' opacity $corners (not 0), its middle's $middle (not 1)"
done
echo "ok: the desktop entry and the listing validate; the icons in every size, corners transparent, the Q whole"

# Rendered as man shows it: no warning, and every part a user looks for.
for page in ravivozu-forms ravivozu-vga ravivozu; do
    MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" \
        >"$work/page" 2>"$work/page.err" || fail "man $page failed: $(cat "$work/page.err")"
    [ ! -s "$work/page.err" ] || fail "man $page warns: $(cat "$work/page.err")"
    [ $page = ravivozu-forms ] && cp "$work/page" "$work/forms-page"
done
for part in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS FILES 'EXIT STATUS' ENVIRONMENT EXAMPLES \
    COPYRIGHT 'SEE ALSO'; do
    grep -qx "$part" "$work/page" || fail "the manual page has no $part"
done
for word in NOVGA NOSOUND QRB-APP.FRM 255 128+n DISPLAY TERM; do
    grep -qF -- "$word" "$work/page" || fail "the manual page does not tell of $word"
done
for part in NAME SYNOPSIS DESCRIPTION COMMANDS OPTIONS DIAGNOSTICS 'EXIT STATUS' ENVIRONMENT \
    EXAMPLES COPYRIGHT 'SEE ALSO'; do
    grep -qx "$part" "$work/forms-page" || fail "the forms reader's manual page has no $part"
done
for word in QRB-AP2.FRM --csv --json finished unfinished; do
    grep -qF -- "$word" "$work/forms-page" ||
        fail "the forms reader's manual page does not tell of $word"
done
echo "ok: the manual pages render without a warning and have every part"

# The autopkgtest as autopkgtest runs it: each test of debian/tests/control from the unpacked
# source tree, the package's programs on PATH, a temporary folder of its own; a test fails on
# an exit code but 0 or on anything written to standard error.
tests=$(sed -n 's/^Tests: *//p' "$work/src/debian/tests/control")
[ -n "$tests" ] || fail "debian/tests/control names no test"
for test in $tests; do
    mkdir -p "$work/autopkgtest/$test"
    (cd "$work/src" && PATH=$root/usr/bin:$PATH AUTOPKGTEST_TMP=$work/autopkgtest/$test \
        "debian/tests/$test" >"$work/autopkgtest/$test.out" 2>"$work/autopkgtest/$test.err") ||
        fail "autopkgtest $test failed: $(cat "$work/autopkgtest/$test.out" "$work/autopkgtest/$test.err")"
    [ ! -s "$work/autopkgtest/$test.err" ] ||
        fail "autopkgtest $test wrote to standard error: $(cat "$work/autopkgtest/$test.err")"
    echo "ok: autopkgtest $test: $(tail -n1 "$work/autopkgtest/$test.out")"
done

# The build options: noopt leaves the compiler at -O0, nocheck builds no tests. (CMake takes
# the flags at the first configuring of a build folder only.)
rm -rf "$work"/src/obj-*
(cd "$work/src" && DEB_BUILD_OPTIONS="noopt nocheck" debian/rules override_dh_auto_configure \
    >"$work/noopt.log" 2>&1) || fail "configuring with noopt failed: $(tail "$work/noopt.log")"
cache=$(echo "$work"/src/obj-*/CMakeCache.txt)
grep -qx 'CMAKE_BUILD_TYPE:STRING=None' "$cache" && grep -qx 'RAVIVOZU_TESTS:BOOL=OFF' "$cache" &&
    grep '^CMAKE_CXX_FLAGS:' "$cache" | grep -q -- '-O0' ||
    fail "noopt nocheck: $(grep -E '^(CMAKE_BUILD_TYPE|RAVIVOZU_TESTS|CMAKE_CXX_FLAGS):' "$cache")"
echo "ok: noopt compiles at -O0 with the build type None; nocheck builds no tests"

# Rebuilds with another version: a binary-only rebuild (binNMU) as a build daemon makes it, with
# the unit tests, whose package, --version and manual page say its version; an NMU and a
# backport configure, and their forms reader says their version (the rest of their build is the
# binNMU's).
export DEBEMAIL=builder@quorbel.example DEBFULLNAME="Build Daemon"
rebuild=$work/binnmu/src
mkdir -p "$rebuild" && cp -a "$work/ravivozu-$plain/." "$rebuild/"
(cd "$rebuild" && dch --bin-nmu "Rebuild against newer libraries." >/dev/null 2>&1) ||
    fail "dch --bin-nmu failed"
binnmu=$(dpkg-parsechangelog -l "$rebuild/debian/changelog" -S Version)
[ "$binnmu" = "$version+b1" ] || fail "the binNMU's version is $binnmu"
(cd "$rebuild" && DEB_BUILD_OPTIONS="noddebs parallel=${RAVIVOZU_JOBS:-$(nproc)}" \
    dpkg-buildpackage -B --no-sign >"$work/binnmu.log" 2>&1) ||
    fail "the binNMU did not build: $(tail -n 20 "$work/binnmu.log")"
grep -q '100% tests passed' "$work/binnmu.log" || fail "the binNMU's build ran no unit tests"
nmu_deb=$work/binnmu/ravivozu_${binnmu#*:}_$arch.deb
dpkg-deb -x "$nmu_deb" "$work/binnmu/root" || fail "no binNMU package at $nmu_deb"
[ "$(dpkg-deb -f "$nmu_deb" Version)" = "$binnmu" ] && [ "$(dpkg-deb -f "$nmu_deb" Source)" = "ravivozu ($version)" ] ||
    fail "the binNMU's package: $(dpkg-deb -f "$nmu_deb" Version Source)"
[ "$("$work/binnmu/root/usr/bin/ravivozu" --version </dev/null | head -n1)" = "ravivozu $binnmu" ] ||
    fail "the binNMU's ravivozu --version: $("$work/binnmu/root/usr/bin/ravivozu" --version)"
zcat "$work/binnmu/root/usr/share/man/man1/ravivozu.1.gz" | grep -q "^\.TH .*\"ravivozu $binnmu\"" ||
    fail "the binNMU's manual page does not say $binnmu"
lintian --pedantic -I "$work/binnmu/ravivozu_${binnmu#*:}_$arch.changes" >"$work/binnmu.lintian" 2>&1
grep -E '^[EW]: ' "$work/binnmu.lintian" && fail "lintian reports the above of the binNMU"
echo "ok: the binNMU $binnmu builds, passes its unit tests and lintian, and says its version"
for kind in nmu backport; do
    tree=$work/$kind/src
    mkdir -p "$tree" && cp -a "$work/ravivozu-$plain/." "$tree/"
    case $kind in
        nmu) (cd "$tree" && dch --nmu "Non-maintainer upload." >/dev/null 2>&1) ;;
        backport) (cd "$tree" && dch -b --force-distribution -D bookworm-backports \
                       -v "$version~bpo12+1" "Rebuild for bookworm-backports." >/dev/null 2>&1) ;;
    esac || fail "dch for the $kind failed"
    want=$(dpkg-parsechangelog -l "$tree/debian/changelog" -S Version)
    case $kind in nmu) [ "$want" = "$version+nmu1" ] ;; backport) [ "$want" = "$version~bpo12+1" ] ;; esac ||
        fail "the $kind's version is $want"
    cmake -S "$tree" -B "$tree/obj" -DRAVIVOZU_TESTS=OFF -DRAVIVOZU_BENCH=OFF >"$work/$kind.log" 2>&1 &&
        cmake --build "$tree/obj" -j "${RAVIVOZU_JOBS:-$(nproc)}" --target ravivozu-forms >>"$work/$kind.log" 2>&1 ||
        fail "the $kind did not configure and build: $(tail -n 20 "$work/$kind.log")"
    [ "$("$tree/obj/programs/ravivozu-forms" --version | head -n1)" = "ravivozu-forms $want" ] ||
        fail "the $kind's ravivozu-forms --version: $("$tree/obj/programs/ravivozu-forms" --version)"
    echo "ok: the $kind $want configures and says its version"
done
