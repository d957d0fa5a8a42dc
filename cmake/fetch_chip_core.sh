#!/bin/sh
# Fetches the Nuked OPL3 core (the chip core of Debian's libadplug) from Debian's adplug source
# package into DIR/adplug, for builds that cannot link the prebuilt library. The machine's own
# apt configuration is left as it is: the source index goes to a private list under DIR.
#   fetch_chip_core.sh DIR
set -eu
dir=$1
[ -f "$dir/adplug/nukedopl.c" ] && [ -f "$dir/adplug/nukedopl.h" ] && exit 0
work=$dir/fetch
rm -rf "$work"
mkdir -p "$work/lists/partial" "$dir/adplug"

# The archive the machine installs its packages from, and its release.
archive=$(sed -n 's/^URIs:[[:space:]]*\([^[:space:]]*\).*/\1/p' /etc/apt/sources.list.d/*.sources \
          2>/dev/null | grep -v security | head -n 1)
[ -n "$archive" ] ||
    archive=$(awk '$1 == "deb" && $2 !~ /security/ { print $2; exit }' /etc/apt/sources.list \
              2>/dev/null)
. /etc/os-release
[ -n "$archive" ] && [ -n "${VERSION_CODENAME:-}" ] || {
    echo "fetch_chip_core: no Debian archive found in the apt configuration" >&2
    exit 1
}
echo "deb-src $archive $VERSION_CODENAME main" > "$work/src.list"
apt_private() {
    apt-get -o Dir::Etc::SourceList="$work/src.list" -o Dir::Etc::SourceParts=- \
            -o Dir::State::Lists="$work/lists" "$@"
}
apt_private -qq update
(cd "$work" && apt_private -qq source adplug >/dev/null 2>&1) || {
    echo "fetch_chip_core: apt-get source adplug failed (dpkg-dev installed?)" >&2
    exit 1
}
cp "$work"/adplug-*/src/nukedopl.c "$work"/adplug-*/src/nukedopl.h "$dir/adplug/"
rm -rf "$work"
