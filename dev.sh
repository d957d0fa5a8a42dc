#!/usr/bin/env bash
# Sets up a Debian machine for RAVIVOZU, builds it, and runs it or its tests.
#   ./dev.sh run [NOVGA] [NOSOUND]   build and start the program in this terminal
#   ./dev.sh test                    build with the sanitizers and run every test
#   ./dev.sh package                 build the Debian package; its path is the last line
set -euo pipefail
cd "$(dirname "$0")"

packages=(build-essential cmake ninja-build pkg-config git
          libgtest-dev libgmock-dev libbenchmark-dev libadplug-dev libsdl2-dev libpng-dev
          console-data)
test_packages=(clang libclang-rt-14-dev tmux xvfb xauth x11-utils imagemagick sox
               xdotool python3 python3-xlib openbox)
package_packages=(debhelper dpkg-dev lintian man-db)

install_missing() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
}

jobs=${RAVIVOZU_JOBS:-$(nproc)}  # fewer on a machine shared with other builds
case "${1:-run}" in
    run)
        shift || true
        install_missing "${packages[@]}"
        cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
              -DRAVIVOZU_TESTS=OFF -DRAVIVOZU_BENCH=OFF >/dev/null
        cmake --build build/release -j "$jobs" -- --quiet
        exec build/release/app/ravivozu "$@"
        ;;
    test)
        install_missing "${packages[@]}" "${test_packages[@]}" "${package_packages[@]}"
        cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRAVIVOZU_SANITIZE=ON \
              >/dev/null
        cmake --build build/test -j "$jobs"
        export ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
        ctest --test-dir build/test --output-on-failure -j "$jobs"
        if [ -f tests/fuzz/CMakeLists.txt ]; then
            CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
                  -DRAVIVOZU_SANITIZE=ON -DRAVIVOZU_FUZZ=ON -DRAVIVOZU_TESTS=OFF \
                  -DRAVIVOZU_BENCH=OFF >/dev/null
            cmake --build build/fuzz -j "$jobs"
            ctest --test-dir build/fuzz --output-on-failure -j "$jobs" -L fuzz
        fi
        ;;
    package)
        install_missing "${packages[@]}" "${package_packages[@]}"
        deb=$(RAVIVOZU_JOBS=$jobs tools/package/build_deb.sh build/package)
        lintian "$deb" 2>/dev/null || true
        echo "$deb"
        ;;
    *)
        echo "usage: $0 run [NOVGA] [NOSOUND] | $0 test | $0 package" >&2
        exit 2
        ;;
esac
