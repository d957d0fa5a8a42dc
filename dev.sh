#!/usr/bin/env bash
# Sets up a Debian machine for RAVIVOZU, builds it, and runs it or its tests.
#   ./dev.sh run [NOVGA] [NOSOUND]   build and start the program in this terminal
#   ./dev.sh test                    build with the sanitizers and run every test
#   ./dev.sh package                 build the Debian source and binary packages; the .deb's
#                                    path is the last line
#   ./dev.sh web [PORT]              build the browser page into build/web/ and serve it; with
#                                    RAVIVOZU_PAGE_SETTINGS=FILE, the group's settings in it
#   ./dev.sh windows                 cross-build the programs for 64-bit Windows into
#                                    build/windows/ravivozu-VERSION-win64.zip (the zip's path is
#                                    the last line)
set -euo pipefail
# A settings file named from where the command is given.
[ -z "${RAVIVOZU_PAGE_SETTINGS:-}" ] || RAVIVOZU_PAGE_SETTINGS=$(realpath -m -- "$RAVIVOZU_PAGE_SETTINGS")
cd "$(dirname "$0")"

packages=(build-essential cmake ninja-build pkg-config git
          libgtest-dev libgmock-dev libbenchmark-dev libadplug-dev libsdl2-dev libpng-dev
          libncurses-dev
          console-data)
test_packages=(clang libclang-rt-14-dev tmux screen xvfb xauth x11-utils imagemagick sox strace
               xdotool python3 python3-xlib python3-pyte openbox xterm fonts-dejavu-core dvtm)
# The Debian package: its build and rebuilds (dch), lintian (also Debian 13's, in a chroot that
# mmdebstrap makes), and the checks of its desktop entry, listing and icons.
package_packages=(debhelper dpkg-dev devscripts lintian man-db python3 desktop-file-utils appstream
                  imagemagick mmdebstrap)
# The browser page: Debian's emscripten (the chip core comes from the adplug source package,
# which dpkg-dev unpacks), and for its tests Debian's Chromium driven by Playwright and its Firefox
# ESR driven by puppeteer-core over WebDriver BiDi, both from npm.
web_packages=(emscripten dpkg-dev python3)
web_test_packages=(chromium firefox-esr)
# Windows: Debian's mingw-w64 with the posix threads (std::thread), the sources of the libraries
# it cross-builds (dpkg-dev unpacks them), ImageMagick for the icon; wine runs the tests.
windows_packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
                  mingw-w64-tools dpkg-dev cmake ninja-build imagemagick)
windows_test_packages=(wine wine64 xvfb xauth)

install_missing() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    apt_get update
    apt_get install -y --no-install-recommends "${missing[@]}"
}

# apt-get, as root, quiet but for its errors and warnings. While another apt or dpkg holds the
# package manager's lock (a desktop's automatic updates), it waits, says so once, and gives up
# after five minutes with apt-get's own message.
apt_get() {
    local sudo=() errors waited=0
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    until errors=$("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -qq "$@" 2>&1 >/dev/null)
    do
        if [ $waited -ge 300 ] || ! grep -q -e "Could not get lock" -e "Unable to lock" \
                -e "Unable to acquire the dpkg frontend lock" <<<"$errors"; then
            printf '%s\n' "$errors" >&2
            return 1
        fi
        [ $waited -gt 0 ] ||
            echo "Another apt or dpkg is at work: waiting up to five minutes for it to finish" >&2
        sleep 5
        waited=$((waited + 5))
    done
    [ -z "$errors" ] || printf '%s\n' "$errors" >&2
}

# node and npm may come from elsewhere than Debian; Debian's are installed only where neither is.
install_node() {
    command -v node >/dev/null && command -v npm >/dev/null && return 0
    install_missing nodejs npm
}

# The page into build/web/. emscripten's JavaScript tools need Debian's node modules.
build_web() {
    install_missing "${web_packages[@]}"
    install_node
    export NODE_PATH=/usr/share/nodejs
    mkdir -p build
    # The group's settings file goes into the page; without one named, none.
    emcmake cmake -S . -B build/wasm -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DRAVIVOZU_PAGE_DIR="$PWD/build/web" -DRAVIVOZU_PAGE_SETTINGS="${RAVIVOZU_PAGE_SETTINGS:-}" \
          >build/wasm-configure.log 2>&1 ||
        { cat build/wasm-configure.log >&2; return 1; }
    cmake --build build/wasm -j "$jobs" -- --quiet
    # The page's icon is the program's.
    for size in 32 256; do
        cp programs/icons/ravivozu-$size.png build/web/icon-$size.png
    done
}

# The programs for Windows into build/windows/, the libraries they link cross-built once into
# build/windows-deps/ (their icon is the one kept in programs/icons/); the arguments go to cmake.
build_windows() {
    install_missing "${packages[@]}" "${windows_packages[@]}"
    tools/windows/build_deps.sh build/windows-deps "$jobs"
    cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release -DRAVIVOZU_BENCH=OFF \
          -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
          -DRAVIVOZU_WINDOWS_DEPS="$PWD/build/windows-deps" "$@" \
          >build/windows-configure.log 2>&1 || { cat build/windows-configure.log >&2; return 1; }
    cmake --build build/windows -j "$jobs" -- --quiet
}

jobs=${RAVIVOZU_JOBS:-$(nproc)}  # fewer on a machine shared with other builds
case "${1:-run}" in
    run)
        shift || true
        install_missing "${packages[@]}"
        cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
              -DRAVIVOZU_TESTS=OFF -DRAVIVOZU_BENCH=OFF >/dev/null
        cmake --build build/release -j "$jobs" -- --quiet
        exec build/release/programs/ravivozu "$@"
        ;;
    test)
        install_missing "${packages[@]}" "${test_packages[@]}" "${package_packages[@]}" \
            "${web_test_packages[@]}"
        # The programs as the first command builds them, where a warning is an error: some of
        # the compiler's warnings come only from the optimiser.
        cmake -S . -B build/check -G Ninja -DCMAKE_BUILD_TYPE=Release -DRAVIVOZU_TESTS=OFF \
              -DRAVIVOZU_BENCH=OFF -DRAVIVOZU_WERROR=ON >/dev/null
        cmake --build build/check -j "$jobs" -- --quiet
        # The tests take the page as built without the group's settings.
        RAVIVOZU_PAGE_SETTINGS='' build_web
        [ package-lock.json -nt node_modules/.package-lock.json ] &&
            npm ci --no-audit --no-fund --loglevel=error
        cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRAVIVOZU_SANITIZE=ON \
              -DRAVIVOZU_WERROR=ON -DRAVIVOZU_WEB_PAGE="$PWD/build/web" >/dev/null
        cmake --build build/test -j "$jobs"
        export ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
        # Every tool the tests need is installed above: a test that finds one missing fails.
        export RAVIVOZU_NO_SKIPS=1
        ctest --test-dir build/test --output-on-failure -j "$jobs"
        CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
              -DRAVIVOZU_SANITIZE=ON -DRAVIVOZU_WERROR=ON -DRAVIVOZU_FUZZ=ON -DRAVIVOZU_TESTS=OFF \
              -DRAVIVOZU_BENCH=OFF >/dev/null
        cmake --build build/fuzz -j "$jobs"
        ctest --test-dir build/fuzz --output-on-failure -j "$jobs" -L fuzz
        # The Windows build, its tests run under wine in a prefix of its own (no dialogs offering
        # wine's .NET or browser engine, which nothing here needs). Wine hands Windows' file names
        # to Linux in the locale's character set: without a UTF-8 one (CI has no locale) a name
        # with an accented letter cannot be made.
        install_missing "${windows_test_packages[@]}"
        build_windows -DRAVIVOZU_TESTS=ON -DRAVIVOZU_NATIVE_BUILD="$PWD/build/test"
        export WINEPREFIX=$PWD/build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
        export LC_ALL=C.UTF-8
        if wine build/windows/programs/ravivozu-forms.exe --version >/dev/null 2>&1; then
            ctest --test-dir build/windows --output-on-failure -j "$jobs"
        else
            echo "NOT RUN: the Windows tests; wine cannot start a Windows program on this machine"
        fi
        ;;
    package)
        install_missing "${packages[@]}" "${package_packages[@]}"
        mapfile -t built < <(RAVIVOZU_JOBS=$jobs tools/package/build_deb.sh build/package)
        [ ${#built[@]} = 2 ] || exit 1
        # As a sponsor looks at an upload: every tag lintian has, and none an error or a warning.
        changes=("${built[0]%.dsc}_source.changes" "${built[1]%.deb}.changes")
        { lintian --pedantic -I "${changes[@]}" 2>/dev/null || true; } | tee build/package/lintian.txt
        if grep -qE '^[EW]: ' build/package/lintian.txt; then
            echo "lintian reports errors or warnings (build/package/lintian.txt)" >&2
            exit 1
        fi
        printf '%s\n' "${built[@]}"
        ;;
    web)
        port=${2:-8000}
        install_missing "${packages[@]}"
        build_web
        echo "The page is at http://127.0.0.1:$port/ (Ctrl+C stops serving it)"
        exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web
        ;;
    windows)
        build_windows -DRAVIVOZU_TESTS=OFF
        ls "$PWD"/build/windows/ravivozu-*-win64.zip
        ;;
    *)
        echo "usage: $0 run [NOVGA] [NOSOUND] | $0 test | $0 package | $0 web [PORT] |" \
             "$0 windows" >&2
        exit 2
        ;;
esac
