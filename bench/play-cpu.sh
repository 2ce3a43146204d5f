#!/bin/bash
# What playing costs: starts the built program on a private Xvfb of 1920 x 1080 (OpenGL on Mesa's llvmpipe) with
# openbox and a private JACK server (dummy driver), with a prepared user folder (a second start), opens a project
# from the command line, fills the screen with the main window, starts playback with the space key and samples
# /proc while it plays. Per project it prints the share of a core taken by all the process's threads and by the
# UI thread (the main thread), best and median over the runs, with the load average.
#
#   bench/play-cpu.sh [BUILD_DIR[:BUILD_DIR...]] [PROJECT...]
#
# BUILD_DIR defaults to build/release (a Release build); several, joined by ":", run in turns (run 1 of each, then
# run 2 of each...), so that a shared machine's load falls on them alike, and each gets its own line. Without PROJECT it plays a two-track project of the
# 30-note box that it writes itself (the old text format, melody and bass, about a minute) and the example
# "两只老虎" (the build's examples/frere-jacques.qvp).
# PLAY_RUNS (default 5) program starts per project, PLAY_SECONDS (default 5) sampled seconds per run after
# PLAY_SETTLE (default 1) seconds of playing; DISPLAY_NUMBER (default 120) the X display; PLAY_PERIOD (default
# 512) the JACK server's frames a cycle; PLAY_SHOTS, a folder, keeps a screenshot of the main window at the end of
# each project's last run (imagemagick's import); PLAY_PERF, a folder, keeps a perf profile (perf record -g) of the
# sampled seconds of each build's and project's last run, for `perf report -i`.
set -euo pipefail

IFS=: read -r -a builds <<<"${1:-build/release}"
[ $# -gt 0 ] && shift
runs=${PLAY_RUNS:-5}
sampled=${PLAY_SECONDS:-5}
settle=${PLAY_SETTLE:-1}
display=":${DISPLAY_NUMBER:-120}"
period=${PLAY_PERIOD:-512}
programs=()
for build in "${builds[@]}"; do
    program=$(realpath -m "$build/bin/Quavertonwick")
    [ -x "$program" ] || { echo "no program at $program (build Release first)" >&2; exit 1; }
    programs+=("$program")
done
program=${programs[0]}
build=${builds[0]}
for tool in Xvfb xwininfo xdotool import jackd jack_wait python3; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
home=$work/home
. "$(dirname "$0")/session.sh"
cleanup() {
    [ -n "${PLAY_DEBUG:-}" ] && [ -f "$work/openbox.log" ] && { echo "openbox log:"; cat "$work/openbox.log"; echo "wm alive: $(kill -0 "$wm_pid" 2>&1 && echo yes)"; } >&2
    session_cleanup
}
trap cleanup EXIT

projects=("$@")
if [ ${#projects[@]} -eq 0 ]; then
    # Two tracks of the 30-note box in the old text format: "key index,time,track" notes joined by "#", then
    # "&2*0,1". Times count eighths of a quarter note; index 0 is the box's highest key.
    python3 - "$work/two-tracks.viza" <<'PYTHON'
import sys
melody = [10, 8, 6, 10, 10, 8, 6, 10, 6, 5, 3, 6, 5, 3]
bass = [24, 20, 22, 18]
notes = []
for bar in range(30):
    for step in range(8):
        notes.append("%d,%d,0" % (melody[(bar * 8 + step) % len(melody)], bar * 32 + step * 4))
    for step in range(2):
        notes.append("%d,%d,1" % (bass[(bar * 2 + step) % len(bass)], bar * 32 + step * 16))
open(sys.argv[1], "w").write("#".join(notes) + "&2*0,1")
PYTHON
    projects=("$work/two-tracks.viza" "$build/examples/frere-jacques.qvp")
fi
for i in "${!projects[@]}"; do
    [ -f "${projects[$i]}" ] || { echo "no project at ${projects[$i]}" >&2; exit 1; }
    projects[$i]=$(realpath "${projects[$i]}") # the program runs in the user folder
done

mkdir -p "$home"
session_jack "qvk-play-$$" "$period"
session_x

first_start "$program"

use_sound_device jack

# utime + stime (clock ticks) of every thread, and of the main thread.
process_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
ui_ticks() { awk '{ print $14 + $15 }' "/proc/$1/task/$1/stat"; }

# Every run starts from the same user folder: a run's project left modified would be kept as an auto-saved copy.
cp -a "$home" "$work/home.prepared"

# One run of PROGRAM on PROJECT: prints "all ui" as shares of a core; PERF_OUT, when set, names the profile to
# record.
run_once() {
    local run=$1
    shift
    : >"$work/program.log"
    rm -rf "$home"
    cp -a "$work/home.prepared" "$home"
    [ -n "${PLAY_DEBUG:-}" ] && { kill -0 "$wm_pid" 2>/dev/null || echo "openbox has gone: $(tail -3 "$work/openbox.log")" >&2; }
    start_wm
    start_program "$run" "$1"
    local window
    window=$(wait_main_window)
    sleep 3 # the launch hand-over, the project's first frames and the device
    window=$(main_window)
    [ -n "$window" ] || { echo "the main window has gone" >&2; exit 1; }
    DISPLAY=$display xdotool windowmove "$window" 0 0 windowsize "$window" 1920 1080 >/dev/null 2>&1 || true
    sleep 1
    if grep -q "Audio Stream Open Failed\|Audio: no output device" "$work/program.log"; then
        echo "the program did not open the sound device" >&2
        exit 1
    fi
    # Space plays; the key goes to the focused window through the server's input, as a user's does. Playing, the
    # window's pixels change from one moment to the next. A key the window missed (a window manager that has not
    # given it the focus yet) is followed by a click on the play button, in the middle of the title bar.
    local playing="" attempt
    for attempt in 1 2 3 4; do
        if [ $((attempt % 2)) = 1 ]; then
            DISPLAY=$display xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
            DISPLAY=$display xdotool windowfocus --sync "$window" >/dev/null 2>&1 || true
            DISPLAY=$display xdotool key space
        else
            DISPLAY=$display xdotool mousemove --window "$window" 722 18 click 1 >/dev/null 2>&1 || true
            DISPLAY=$display xdotool mousemove 1910 1075 >/dev/null 2>&1 || true
        fi
        [ -n "${PLAY_DEBUG:-}" ] && echo "attempt $attempt: focus $(DISPLAY=$display xdotool getwindowfocus 2>&1), main $window" >&2
        for _ in $(seq 5); do
            local a b
            a=$(DISPLAY=$display import -window "$window" rgb:- 2>/dev/null | md5sum)
            sleep 0.2
            b=$(DISPLAY=$display import -window "$window" rgb:- 2>/dev/null | md5sum)
            if [ "$a" != "$b" ]; then
                playing=1
                break
            fi
        done
        [ -n "$playing" ] && break
    done
    if [ -z "$playing" ]; then
        echo "$(basename "$1") did not start playing" >&2
        [ -n "${PLAY_SHOTS:-}" ] && mkdir -p "$PLAY_SHOTS" &&
            DISPLAY=$display import -window "$window" "png32:$PLAY_SHOTS/$(basename "$1")-failed.png" 2>/dev/null
        exit 1
    fi
    sleep "$settle"
    local hz all0 ui0 all1 ui1 t0 t1
    hz=$(getconf CLK_TCK)
    all0=$(process_ticks "$program_pid")
    ui0=$(ui_ticks "$program_pid")
    t0=$(date +%s.%N)
    if [ -n "${PERF_OUT:-}" ]; then
        perf record -q -F 500 -g -p "$program_pid" -o "$PERF_OUT" -- sleep "$sampled" >/dev/null 2>&1 || sleep "$sampled"
    else
        sleep "$sampled"
    fi
    all1=$(process_ticks "$program_pid")
    ui1=$(ui_ticks "$program_pid")
    t1=$(date +%s.%N)
    if [ -n "${PLAY_SHOTS:-}" ]; then
        mkdir -p "$PLAY_SHOTS"
        DISPLAY=$display import -window "$window" "png32:$PLAY_SHOTS/$(basename "$1").png" 2>/dev/null || true
    fi
    stop_program
    awk -v a0="$all0" -v a1="$all1" -v u0="$ui0" -v u1="$ui1" -v hz="$hz" -v t0="$t0" -v t1="$t1" \
        'BEGIN { printf "%.3f %.3f\n", (a1 - a0) / hz / (t1 - t0), (u1 - u0) / hz / (t1 - t0) }'
}

echo "programs: ${programs[*]}; $(nproc) cores; $runs runs of ${sampled} s after ${settle} s of playing; 1920x1080 on llvmpipe; JACK dummy, ${period} frames"
[ -n "${PLAY_PERF:-}" ] && mkdir -p "$PLAY_PERF"
for project in "${projects[@]}"; do
    load_before=$(cut -d' ' -f1-3 /proc/loadavg)
    for b in "${!programs[@]}"; do
        : >"$work/runs.$b"
    done
    for r in $(seq "$runs"); do
        for b in "${!programs[@]}"; do
            perf_out=""
            if [ -n "${PLAY_PERF:-}" ] && [ "$r" = "$runs" ]; then
                perf_out="$PLAY_PERF/$(basename "$project")-$b.perf"
            fi
            PERF_OUT=$perf_out run_once "${programs[$b]}" "$project" >>"$work/runs.$b"
        done
    done
    load_after=$(cut -d' ' -f1-3 /proc/loadavg)
    for b in "${!programs[@]}"; do
        all=$(cut -d' ' -f1 "$work/runs.$b" | sort -n | tr '\n' ' ')
        ui=$(cut -d' ' -f2 "$work/runs.$b" | sort -n | tr '\n' ' ')
        echo "$all|$ui" | awk -v name="$(basename "$project") (${builds[$b]})" -v lb="$load_before" -v la="$load_after" -F'|' '
            {
                n = split($1, all, " ")
                split($2, ui, " ")
                m = int((n + 1) / 2)
                printf "%s: all threads %.2f best / %.2f median of a core; UI thread %.2f best / %.2f median (%d runs, load %s -> %s)\n",
                    name, all[1], all[m], ui[1], ui[m], n, lb, la
            }'
    done
done
