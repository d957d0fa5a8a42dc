#!/bin/bash
# lintian of Debian 13 over the uploads the package test built (the source package, the binary
# packages, their .changes): no error, no warning, every override matched in the form it writes
# its hints in. The one override for lintian of Debian 12, which knows an older Policy, is the one
# it may find unused. It runs in a chroot of Debian 13 that mmdebstrap makes from Debian's
# mirror; where none can be made (no mmdebstrap, no mirror, no root or user namespaces), the
# test says so and does not run.
#   $1 build directory, $2 source directory
. "$(dirname "$0")/common.bash"
. "$(dirname "$0")/terminal_lib.bash"
uploads=$build/package-uploads
ls "$uploads"/*_source.changes >/dev/null 2>&1 || fail "no uploads in $uploads (the package test makes them)"
need mmdebstrap
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The chroot is made, used and thrown away in one go; its lintian's report and exit code are
# written out of it.
mmdebstrap --quiet --variant=apt --include=lintian \
    --customize-hook='mkdir "$1/uploads"' \
    --customize-hook="copy-in $(printf '%q ' "$uploads"/*) /uploads" \
    --customize-hook="chroot \"\$1\" sh -c 'cd /uploads && lintian --version && lintian --pedantic -I *.changes' \
        >$(printf %q "$work/lintian") 2>$(printf %q "$work/lintian.err"); echo \$? >$(printf %q "$work/rc")" \
    trixie /dev/null http://deb.debian.org/debian >"$work/mmdebstrap.log" 2>&1
if [ ! -s "$work/rc" ]; then
    echo "not run: no chroot of Debian 13 could be made: $(tail -n 3 "$work/mmdebstrap.log")"
    exit 77
fi
head -n1 "$work/lintian" | grep -q '^Lintian v' || fail "no lintian in the chroot: $(cat "$work/lintian.err")"
grep -E '^[EW]: |mismatched-override' "$work/lintian" && fail "lintian $(head -n1 "$work/lintian") reports the above"
grep 'unused-override' "$work/lintian" | grep -v ' newer-standards-version ' &&
    fail "lintian $(head -n1 "$work/lintian") finds the above overrides unused"
[ "$(cat "$work/rc")" = 0 ] || fail "lintian ended with $(cat "$work/rc"): $(cat "$work/lintian" "$work/lintian.err")"
echo "ok: $(head -n1 "$work/lintian") of Debian 13: no error, no warning, every override matched"
