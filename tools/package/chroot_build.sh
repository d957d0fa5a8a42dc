#!/usr/bin/env bash
# Builds a source package's binary packages in a clean Debian 12 chroot, as a build daemon
# would: a minimal build system with the package's Build-Depends alone, the build as a user
# without root and without a network, the debugging symbols in a package of their own. Leaves
# the chroot and the .debs in OUTDIR and prints the .debs' paths, the program's last. Needs root
# and mmdebstrap (and a network for the chroot's packages). With nocheck the build leaves the
# tests and their libraries out; with cross ARCH it builds for ARCH with Debian's cross
# compilers (and nocheck: the tests cannot run here). RAVIVOZU_JOBS caps the build's jobs.
#   tools/package/chroot_build.sh DSC OUTDIR [nocheck | cross ARCH]
set -euo pipefail
usage="usage: $0 DSC OUTDIR [nocheck | cross ARCH]"
dsc=$(realpath "${1:?$usage}")
out=$(mkdir -p "${2:?$usage}" && cd "$2" && pwd)
host= profiles=
case ${3:-} in
    '') ;;
    nocheck) profiles=nocheck ;;
    cross) host=${4:?$usage} profiles="cross nocheck" ;;
    *) echo "$usage" >&2; exit 2 ;;
esac
root=$out/bookworm${host:+-$host}
rm -rf "$root"
mmdebstrap --quiet --variant=buildd --architectures="$(dpkg --print-architecture)${host:+,$host}" \
    ${host:+--include=crossbuild-essential-$host} bookworm "$root" http://deb.debian.org/debian

mkdir "$root/build"
cp "$dsc" "$root/build/"
sed -n '/^Files:/,/^[^ ]/p' "$dsc" | awk 'NF == 3 { print $3 }' |
    while read -r file; do cp "$(dirname "$dsc")/$file" "$root/build/"; done
chroot "$root" useradd --create-home builder
chroot "$root" chown -R builder /build
chroot "$root" su builder -c "cd /build && dpkg-source -x $(basename "$dsc") src" >/dev/null
# The Build-Depends as apt resolves them for the build's architectures and profiles.
{ chroot "$root" apt-get update &&
    chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get build-dep -y \
        ${host:+--host-architecture=$host} ${profiles:+-P "${profiles// /,}"} /build/src; } \
    >"$out/build-deps.log" 2>&1 ||
    { tail -n 20 "$out/build-deps.log" >&2; echo "the Build-Depends could not be installed" >&2; exit 1; }
mount -t proc proc "$root/proc"
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
trap 'umount "$root/dev/pts" "$root/proc"' EXIT
[ -L "$root/dev/ptmx" ] || ln -sf pts/ptmx "$root/dev/ptmx"
options="parallel=${RAVIVOZU_JOBS:-$(nproc)}${profiles:+ nocheck}"
unshare --net chroot "$root" su builder -c "cd /build/src &&
    DEB_BUILD_OPTIONS='$options' DEB_BUILD_PROFILES='$profiles' \
    dpkg-buildpackage -b ${host:+-a$host} --no-sign" >"$out/chroot-build.log" 2>&1 ||
    { tail -n 40 "$out/chroot-build.log" >&2; echo "the build failed; see $out/chroot-build.log" >&2; exit 1; }
ls "$root"/build/*.deb
