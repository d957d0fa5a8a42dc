#!/bin/sh
# Fetches the Nuked OPL3 core (the chip core of Debian's libadplug) from Debian's adplug source
# package into DIR/adplug, for builds that cannot link the prebuilt library.
#   fetch_chip_core.sh DIR
set -eu
dir=$1
[ -f "$dir/adplug/nukedopl.c" ] && [ -f "$dir/adplug/nukedopl.h" ] && exit 0
work=$dir/fetch
rm -rf "$work"
mkdir -p "$dir/adplug"
sh "$(dirname "$0")/debian_source.sh" "$work" adplug >/dev/null
cp "$work"/adplug-*/src/nukedopl.c "$work"/adplug-*/src/nukedopl.h "$dir/adplug/"
rm -rf "$work"
