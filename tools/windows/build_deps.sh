#!/bin/sh
# Cross-builds the libraries the Windows programs and their tests link, from Debian's source
# packages, into PREFIX (SDL2 and GoogleTest, both static). Each is built once for its version:
# a stamp in PREFIX names the version built, and a newer source package is built again.
#   build_deps.sh PREFIX [JOBS]
set -eu
prefix=$(realpath -m "$1")
jobs=${2:-4}
root=$(cd "$(dirname "$0")/../.." && pwd)
toolchain=$root/cmake/mingw-w64-x86_64.cmake
sources=$prefix/sources
mkdir -p "$sources"

# cmake_build PACKAGE CMAKE-OPTION...
cmake_build() {
    package=$1
    shift
    version=$(sh "$root/cmake/debian_source.sh" --version "$sources" "$package")
    stamp=$prefix/$package.built
    [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ] && return 0
    echo "Cross-building $package $version for Windows"
    rm -rf "$sources/$package"[-_]*
    sh "$root/cmake/debian_source.sh" "$sources" "$package" >/dev/null
    src=$(find "$sources" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | head -n 1)
    log=$prefix/$package.log
    if ! { cmake -S "$src" -B "$src/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
                 -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DRAVIVOZU_WINDOWS_DEPS="$prefix" \
                 -DCMAKE_INSTALL_PREFIX="$prefix" "$@" &&
           cmake --build "$src/build" -j "$jobs" &&
           cmake --install "$src/build"; } >"$log" 2>&1; then
        tail -n 30 "$log" >&2
        echo "build_deps: $package did not build (the whole log: $log)" >&2
        exit 1
    fi
    rm -rf "$sources/$package"[-_]*
    echo "$version" > "$stamp"
}

cmake_build libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
cmake_build googletest -DBUILD_GMOCK=ON
