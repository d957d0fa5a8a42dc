# Sourced first by every end-to-end script (named .bash so it is not run as a test). ctest runs
# a script as `bash <script> <build directory> <source directory>`; here it finds the program it
# drives, `fail`, and `need` for the tools it cannot run without (tests/support/skips.bash).
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
bin=$build/programs/ravivozu

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

. "$src/tests/support/skips.bash"

[ -x "$bin" ] || fail "no binary at $bin"
