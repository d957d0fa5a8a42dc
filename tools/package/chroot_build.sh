#!/usr/bin/env bash
# Builds a source package's binary package in a clean Debian 12 chroot, as a build daemon
# would: a minimal build system with the package's Build-Depends alone, the build as a user
# without root and without a network. Leaves the chroot and the .deb in OUTDIR and prints the
# .deb's path. Needs root and mmdebstrap (and a network for the chroot's packages); with
# nocheck as the second argument the build leaves the tests and their libraries out.
#   sudo tools/package/chroot_build.sh DSC OUTDIR [nocheck]
set -euo pipefail
dsc=$(realpath "${1:?usage: $0 DSC OUTDIR [nocheck]}")
out=$(mkdir -p "${2:?usage: $0 DSC OUTDIR [nocheck]}" && cd "$2" && pwd)
profile=${3:-}
root=$out/bookworm
# The Build-Depends as package names; those for the tests only are left out with nocheck.
deps=$(sed -n '/^Build-Depends:/,/^[^ ]/p' "$dsc" | sed '1s/^Build-Depends://; /^[^ ]/d' |
    tr ',' '\n' | sed 's/^ *//; s/ .*<!nocheck>.*/&!/' |
    { if [ "$profile" = nocheck ]; then grep -v '!$'; else sed 's/!$//'; fi; } |
    sed 's/ .*//' | grep . | paste -sd, -)
rm -rf "$root"
mmdebstrap --quiet --variant=buildd --include="$deps" bookworm "$root" http://deb.debian.org/debian

mkdir "$root/build"
cp "$dsc" "$root/build/"
sed -n '/^Files:/,/^[^ ]/p' "$dsc" | awk 'NF == 3 { print $3 }' |
    while read -r file; do cp "$(dirname "$dsc")/$file" "$root/build/"; done
chroot "$root" useradd --create-home builder
chroot "$root" chown -R builder /build
mount -t proc proc "$root/proc"
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
trap 'umount "$root/dev/pts" "$root/proc"' EXIT
[ -L "$root/dev/ptmx" ] || ln -sf pts/ptmx "$root/dev/ptmx"
options="noddebs parallel=$(nproc)${profile:+ $profile}"
unshare --net chroot "$root" su builder -c "cd /build && dpkg-source -x $(basename "$dsc") src &&
    cd src && DEB_BUILD_OPTIONS='$options' DEB_BUILD_PROFILES='$profile' dpkg-buildpackage -b --no-sign" \
    >"$out/chroot-build.log" 2>&1 ||
    { tail -n 40 "$out/chroot-build.log" >&2; echo "the build failed; see $out/chroot-build.log" >&2; exit 1; }
ls "$root"/build/*.deb
