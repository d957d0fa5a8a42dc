#!/usr/bin/env bash
# Builds the Debian source package of this tree in OUTDIR, as a clean clone of it holds it, then
# the binary package (and its debugging symbols) from that source package, and prints the paths
# of the source package's .dsc and of the .deb (the last line). RAVIVOZU_JOBS caps the build's
# jobs.
#   tools/package/build_deb.sh OUTDIR
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mkdir -p "${1:?usage: $0 OUTDIR}" && cd "$1" && pwd)
version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
# File names leave an epoch out.
plain=${version#*:}
dsc=$out/ravivozu_$plain.dsc
deb=$out/ravivozu_${plain}_$arch.deb
# The source package's tarball holds one folder named after the package and its version, as
# Debian names them, however the tree itself is called.
clone=$out/ravivozu-$plain
rm -rf "$clone" "$out/src"
rm -f "$out"/ravivozu_"$plain"[._]* "$out"/ravivozu-dbgsym_"$plain"_*

# What a clone of the tree would hold: the files git tracks, with their changes not yet
# committed; no build folders, no untracked files. A tree without git is taken as it is.
mkdir "$clone"
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    tree=$(git -C "$src" stash create)
    git -C "$src" archive --format=tar "${tree:-HEAD}" | tar -C "$clone" -xf -
else
    tar -C "$src" --exclude=./.git --exclude='./build*' --exclude=./node_modules -cf - . |
        tar -C "$clone" -xf -
fi

build() {  # LOG DIR dpkg-buildpackage's options
    local log=$1 dir=$2
    shift 2
    if ! (cd "$dir" && DEB_BUILD_OPTIONS="parallel=${RAVIVOZU_JOBS:-$(nproc)} ${DEB_BUILD_OPTIONS:-}" \
        dpkg-buildpackage --no-sign "$@") >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        echo "the package did not build; the whole log is $log" >&2
        exit 1
    fi
}
build "$out/source.log" "$clone" --build=source
[ -f "$dsc" ] || { echo "no source package at $dsc" >&2; exit 1; }
dpkg-source --no-check -x "$dsc" "$out/src" >/dev/null
build "$out/build.log" "$out/src" --build=binary
[ -f "$deb" ] || { echo "no package at $deb" >&2; exit 1; }
echo "$dsc"
echo "$deb"
