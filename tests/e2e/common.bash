# Sourced first by every end-to-end script (named .bash so it is not run as a test). ctest runs
# a script as `bash <script> <build directory> <source directory>`; here it finds the program it
# drives, `fail`, and `need` for the tools it cannot run without.
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
bin=$build/programs/ravivozu

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# need <command>...: a script that cannot run here says so and ends with 77, which ctest
# reports as "Not Run", never as passed. The test command (./dev.sh test) installs every tool
# the scripts need and sets RAVIVOZU_NO_SKIPS: there a missing one fails the script.
need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null && continue
        [ -z "${RAVIVOZU_NO_SKIPS:-}" ] || fail "$tool is not installed (./dev.sh test installs it)"
        echo "SKIP: $tool is not installed"
        exit 77
    done
}

# need_python <module>...: the same for the modules of Debian's python3 that a script imports.
need_python() {
    local module
    for module in "$@"; do
        /usr/bin/python3 -c "import $module" 2>/dev/null && continue
        [ -z "${RAVIVOZU_NO_SKIPS:-}" ] ||
            fail "python3's $module is not installed (./dev.sh test installs it)"
        echo "SKIP: python3's $module is not installed"
        exit 77
    done
}

[ -x "$bin" ] || fail "no binary at $bin"
