#!/usr/bin/env bash
# Measures RAVIVOZU and prints the README's performance section.
#   bench/run.sh                  build, measure, print the section
#   bench/run.sh --update-readme  the same, and write it into README.md
# Environment: BUILD_DIR (default build/bench-release), JOBS (build jobs, default all cores),
# RUNS (starts timed for the first frame, default 7), IDLE (seconds of each CPU reading,
# default 5), WEB_IDLE (the same for the browser page, whose timers wander more, default 20),
# FADE_RUNS (runs of the window's and xterm's fades, taken in turn, default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
update=
case "${1:-}" in
    --update-readme) update=1 ;;
    "") ;;
    *)
        echo "usage: $0 [--update-readme]" >&2
        exit 2
        ;;
esac
build=${BUILD_DIR:-build/bench-release}
work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

echo "== building $build (Release)" >&2
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRAVIVOZU_TESTS=OFF \
      -DRAVIVOZU_BENCH=ON >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target ravivozu ravivozu-vga ravivozu_bench \
      hscrender -- --quiet

# A display of our own for the window's figures, when Xvfb and xdotool are there.
window_args=()
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
    exec 5>"$work/display"
    Xvfb -displayfd 5 -noreset -screen 0 1600x1200x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec 5>&-
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    if [ -s "$work/display" ]; then
        export DISPLAY=:$(cat "$work/display") SDL_VIDEODRIVER=x11
        for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
        window_args=(--window "$build/programs/ravivozu-vga")
    fi
fi
[ ${#window_args[@]} -eq 0 ] && echo "== no Xvfb or xdotool: no window figures" >&2
export SDL_AUDIODRIVER=dummy

echo "== micro-benchmarks" >&2
"$build/bench/ravivozu_bench" --benchmark_out="$work/bench.json" --benchmark_out_format=json \
    >&2
echo "== the real programs" >&2
python3 bench/drive.py --terminal "$build/programs/ravivozu" "${window_args[@]}" \
    --hscrender "$build/tools/hscrender/hscrender" --keys tests/data/forms/coder.keys \
    --runs "${RUNS:-7}" --idle "${IDLE:-5}" --fade-runs "${FADE_RUNS:-5}" >"$work/drive.json"
echo "== the door" >&2
python3 bench/door_bytes.py "$build/programs/ravivozu" tests/data/forms/coder.keys >"$work/door.json"
python3 bench/door_silent.py "$build/programs/ravivozu" >"$work/door-silent.json"
# The browser page, where Debian's emscripten and Chromium and the npm packages are there.
web_args=()
if command -v emcmake >/dev/null && command -v chromium >/dev/null &&
    [ -d node_modules/playwright-core ]; then
    echo "== the browser page" >&2
    export NODE_PATH=/usr/share/nodejs  # for emscripten's JavaScript tools
    emcmake cmake -S . -B "$build-wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DRAVIVOZU_PAGE_DIR="$PWD/$build-wasm/page" >/dev/null 2>&1
    cmake --build "$build-wasm" -j "${JOBS:-$(nproc)}" -- --quiet
    node bench/web_bench.js "$build-wasm/page" . "${RUNS:-7}" "${WEB_IDLE:-20}" >"$work/web.json"
    cp "$work/web.json" "$build/"
    web_args=(--web "$work/web.json")
else
    echo "== no emscripten, Chromium or node_modules (./dev.sh test): no browser figures" >&2
fi
cp "$work/bench.json" "$work/drive.json" "$work/door.json" "$work/door-silent.json" "$build/" # kept for a closer look
echo >&2
python3 bench/report.py "$work/bench.json" "$work/drive.json" --door "$work/door.json" \
    --door-silent "$work/door-silent.json" \
    "${web_args[@]}" ${update:+--update-readme README.md}
