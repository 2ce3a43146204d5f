#!/bin/bash
# Screenshots of the main window after wheel notches over the piano roll, to compare two builds' pictures pixel for
# pixel: on a private Xvfb of 1920 x 1080 with openbox and a prepared user folder (a second start), the Release
# program opens PROJECT, the window fills the screen, the pointer rests over the roll and the wheel turns (down
# NOTCHES times, then Shift+wheel as many times for the other direction); then the screen is written as a PNG.
#   bench/wheel-shots.sh BUILD_DIR OUT.png [PROJECT]
# SHOTS_DISPLAY picks the X display (default :62); SHOTS_NOTCHES the notches (default 3). PROJECT defaults to the
# example "frere-jacques.qvp" beside the program. Compare two shots with
#   compare -metric AE before.png after.png diff.png
set -eu
build=${1:?build folder}
out=${2:?output PNG}
program=$(realpath "$build/bin/Quavertonwick")
project=${3:-$build/examples/frere-jacques.qvp}
[ -x "$build/bin/Quavertonwick" ] || { echo "no $build/bin/Quavertonwick" >&2; exit 1; }
display=${SHOTS_DISPLAY:-:62}
notches=${SHOTS_NOTCHES:-3}

[ -f "$project" ] || { echo "no project at $project" >&2; exit 1; }
project=$(realpath "$project")
for tool in Xvfb openbox xwininfo xdotool import; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
work=$(mktemp -d /tmp/qvk-shots-XXXXXX)
home="$work/home"
mkdir -p "$home"
xvfb_pid="" wm_pid="" program_pid=""
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    DISPLAY=$display xwininfo -root >/dev/null 2>&1 && break
    sleep 0.1
done
DISPLAY=$display openbox >/dev/null 2>&1 &
wm_pid=$!
for _ in $(seq 100); do
    DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
done
start_program() {
    env -C "$home" DISPLAY="$display" HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
        XDG_CACHE_HOME="$home/cache" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$program" "$@" >>"$work/program.log" 2>&1 &
    program_pid=$!
}
stop_program() {
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=""
}
main_window() {
    local id
    for id in $(DISPLAY=$display xwininfo -root -children 2>/dev/null |
        awk '/^ +0x/ { if (match($0, /[0-9]+x[0-9]+\+/)) { split(substr($0, RSTART, RLENGTH - 1), s, "x");
             if (s[1] >= 800 && s[2] >= 500) print $1 } }'); do
        if DISPLAY=$display xwininfo -id "$id" 2>/dev/null | grep -q "IsViewable"; then
            echo "$id"
            return
        fi
    done
}
# The first start writes the usage record and the preferences; the second is a later start.
start_program
for _ in $(seq 1200); do
    size=$(stat -c %s "$home/data/Quavertonwick/UsageData.dat" 2>/dev/null || echo 0)
    [ "$size" -ge 12 ] && [ -f "$home/data/Quavertonwick/Config.json" ] && break
    sleep 0.1
done
stop_program
start_program "$project"
window=""
for _ in $(seq 600); do
    window=$(main_window)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "the main window never showed" >&2; tail -20 "$work/program.log" >&2; exit 1; }
sleep 3 # the launch hand-over and the project's first frames
window=$(main_window)
DISPLAY=$display xdotool windowmove "$window" 0 0 windowsize "$window" 1920 1080 >/dev/null 2>&1 || true
sleep 1
DISPLAY=$display xdotool mousemove 960 560
sleep 0.5
for _ in $(seq "$notches"); do
    DISPLAY=$display xdotool click 5
    sleep 0.3
done
for _ in $(seq "$notches"); do
    DISPLAY=$display xdotool keydown shift click 4 keyup shift
    sleep 0.3
done
sleep 1
DISPLAY=$display import -window root "png32:$out"
echo "$out"
