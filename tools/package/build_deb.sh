#!/usr/bin/env bash
# Builds the Debian binary package of this source tree in OUTDIR and prints the package's path.
#   tools/package/build_deb.sh OUTDIR
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mkdir -p "${1:?usage: $0 OUTDIR}" && cd "$1" && pwd)

# dpkg-buildpackage builds inside the source tree and leaves its results beside it; a copy of
# the tree in OUTDIR keeps both out of the sources.
rm -rf "$out/src"
mkdir "$out/src"
tar -C "$src" --exclude=./.git --exclude='./build*' --exclude=./out --exclude=./node_modules \
    -cf - . | tar -C "$out/src" -xf -
cd "$out/src"
deb=$out/ravivozu_$(dpkg-parsechangelog -S Version)_$(dpkg-architecture -qDEB_HOST_ARCH).deb
rm -f "$deb"
if ! DEB_BUILD_OPTIONS="noddebs parallel=${RAVIVOZU_JOBS:-8}" \
    dpkg-buildpackage --build=binary --no-sign >"$out/build.log" 2>&1; then
    tail -n 40 "$out/build.log" >&2
    echo "the package did not build; the whole log is $out/build.log" >&2
    exit 1
fi
[ -f "$deb" ] || { echo "no package at $deb" >&2; exit 1; }
echo "$deb"
