# Sourced by the test scripts: a script that cannot run here says so and ends with 77, which
# ctest reports as "Not Run", never as passed. The test command (./dev.sh test) installs every
# tool the scripts need and sets RAVIVOZU_NO_SKIPS: there a script that would skip fails.

# skip <reason>
skip() {
    if [ -n "${RAVIVOZU_NO_SKIPS:-}" ]; then
        echo "FAIL: $* (./dev.sh test provides it)" >&2
        exit 1
    fi
    echo "SKIP: $*"
    exit 77
}

# need <command>...
need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
}

# need_python <module>...: the modules of Debian's python3 that a script imports.
need_python() {
    local module
    for module in "$@"; do
        /usr/bin/python3 -c "import $module" 2>/dev/null || skip "python3's $module is not installed"
    done
}
