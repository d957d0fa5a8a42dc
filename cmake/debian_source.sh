#!/bin/sh
# Unpacks Debian source packages into DIR (each into the folder dpkg-source names) and prints the
# version of each, one a line, in the order given. With --version, prints the versions only. The
# machine's own apt configuration is left as it is: the source index goes to a private list under
# DIR, made from the archive the machine installs its packages from.
#   debian_source.sh [--version] DIR PACKAGE...
set -eu
only_version=
[ "${1:-}" = --version ] && { only_version=1; shift; }
dir=$1
shift
mkdir -p "$dir/apt-lists/partial"

archive=$(sed -n 's/^URIs:[[:space:]]*\([^[:space:]]*\).*/\1/p' /etc/apt/sources.list.d/*.sources \
          2>/dev/null | grep -v security | head -n 1)
[ -n "$archive" ] ||
    archive=$(awk '$1 == "deb" && $2 !~ /security/ { print $2; exit }' /etc/apt/sources.list \
              2>/dev/null)
. /etc/os-release
[ -n "$archive" ] && [ -n "${VERSION_CODENAME:-}" ] || {
    echo "debian_source: no Debian archive found in the apt configuration" >&2
    exit 1
}
echo "deb-src $archive $VERSION_CODENAME main" > "$dir/src.list"
apt_private() {
    command=$1
    shift
    "$command" -o Dir::Etc::SourceList="$dir/src.list" -o Dir::Etc::SourceParts=- \
               -o Dir::State::Lists="$dir/apt-lists" "$@"
}
# One index a day is enough; a fresh machine fetches it once.
[ -n "$(find "$dir/apt-lists" -name '*Sources*' -mtime -1 2>/dev/null | head -n 1)" ] ||
    apt_private apt-get -qq update
for package in "$@"; do
    version=$(apt_private apt-cache showsrc --only-source "$package" 2>/dev/null |
              sed -n 's/^Version: //p' | head -n 1)
    [ -n "$version" ] || { echo "debian_source: no source package $package" >&2; exit 1; }
    if [ -z "$only_version" ]; then
        (cd "$dir" && apt_private apt-get -qq source "$package=$version" >/dev/null 2>&1) || {
            echo "debian_source: apt-get source $package failed (dpkg-dev installed?)" >&2
            exit 1
        }
    fi
    echo "$version"
done
