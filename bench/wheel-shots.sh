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
. "$(dirname "$0")/session.sh"
trap session_cleanup EXIT INT TERM
program_env=(SDL_AUDIODRIVER=dummy)
session_x
first_start "$program"
start_program "$program" "$project"
window=$(wait_main_window)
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
