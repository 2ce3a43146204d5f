#!/bin/sh
# Runs bench_MainWindowScrollBench as the program runs on a plain X server: a private Xvfb of 1920 x 1080 (OpenGL
# through Mesa's llvmpipe) with openbox maximising the main window.
#   bench/main-window-scroll.sh [BUILD_DIR] [benchmark arguments...]
# BUILD_DIR defaults to build/release; DISPLAY_NUMBER (default 73) picks the X display; BENCH another benchmark
# program of the main window (bench_PianoRollWindowBench). The benchmarks: a wheel
# notch over the piano roll, a pointer move over it, one small widget repainted, the welcome panel's frames
# (--benchmark_filter picks); QVK_FULL_REPAINT=1 repaints and presents the whole window in every frame, for the
# figures without damage tracking. The load is printed before and after.
set -eu
build=${1:-build/release}
[ $# -gt 0 ] && shift
display=":${DISPLAY_NUMBER:-73}"
bench="$build/bin/${BENCH:-bench_MainWindowScrollBench}"
[ -x "$bench" ] || { echo "no $bench: build with -DQVK_BUILD_BENCH=ON" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is missing" >&2; exit 1; }
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
wm=""
cleanup() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT INT TERM
# The server is up once a client can talk to it.
tries=0
until DISPLAY="$display" xdpyinfo >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || { echo "Xvfb $display did not start" >&2; exit 1; }
    sleep 0.1
done
if command -v openbox >/dev/null; then
    DISPLAY="$display" openbox >/dev/null 2>&1 &
    wm=$!
    # Managing once it names itself on the root window.
    tries=0
    until DISPLAY="$display" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
        tries=$((tries + 1))
        [ "$tries" -lt 100 ] || break
        sleep 0.1
    done
fi
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
DISPLAY="$display" "$bench" "$@"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
