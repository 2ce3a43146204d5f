#!/bin/bash
# What the program costs while nothing moves: starts the built program on a private Xvfb with a prepared user
# folder (a second start: no first-use notice, no welcome), once on the start panel and once with a project
# opened from the command line, waits until the main window is mapped and the start has settled, then samples
# /proc for a while and prints the share of one core and the wake-ups (voluntary plus involuntary context
# switches) per second of every thread that woke.
#
#   bench/idle-cpu.sh [BUILD_DIR] [PROJECT]
#
# BUILD_DIR defaults to build/release (a Release build), PROJECT to the build's example "frere-jacques.qvp".
# IDLE_DISPLAY (default :61) names the X display to start, IDLE_SECONDS (default 20) the sampled time and
# IDLE_SETTLE (default 5) the seconds waited after the window is mapped before sampling.
# IDLE_AUDIO gives the program a sound device: "jack" starts a JACK server of its own with the dummy driver (a
# sound card without hardware, driven by a timer; 44100 Hz, IDLE_PERIOD frames a cycle, default 512) and
# points the program at it; "alsa-null" defines an ALSA device that discards the sound (it takes every buffer
# at once, so a running stream spins). Without it the program runs without a device (none on a machine
# without sound hardware).
set -euo pipefail

build=${1:-build/release}
project=${2:-$build/examples/frere-jacques.qvp}
display=${IDLE_DISPLAY:-:61}
sampled=${IDLE_SECONDS:-20}
settle=${IDLE_SETTLE:-5}
program=$(realpath -m "$build/bin/Quavertonwick")
[ -x "$program" ] || { echo "no program at $program (build Release first)" >&2; exit 1; }
[ -f "$project" ] || { echo "no project at $project" >&2; exit 1; }
project=$(realpath "$project")
audio=${IDLE_AUDIO:-}
period=${IDLE_PERIOD:-512}
for tool in Xvfb xwininfo; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
home=$work/home
. "$(dirname "$0")/session.sh"
trap session_cleanup EXIT

mkdir -p "$home"
case "$audio" in
"") ;;
jack)
    session_jack "qvk-idle-$$" "$period"
    ;;
alsa-null)
    printf 'pcm.qvknull {\n    type null\n    hint { description "Discards the sound" }\n}\n' >"$home/.asoundrc"
    program_env=(JACK_NO_START_SERVER=1)
    ;;
*)
    echo "IDLE_AUDIO is jack or alsa-null" >&2
    exit 1
    ;;
esac

session_x
first_start "$program"

if [ -n "$audio" ]; then
    use_sound_device "$audio"
fi

# utime + stime (clock ticks) of the process, and "tid name switches" per thread.
process_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
thread_switches() {
    for task in /proc/"$1"/task/*; do
        local tid=${task##*/}
        local name
        name=$(tr ' ' '_' <"$task/comm" 2>/dev/null) || continue
        awk -v tid="$tid" -v name="$name" '/^voluntary_ctxt_switches|^nonvoluntary_ctxt_switches/ { n += $2 }
             END { print tid, name, n }' "$task/status" 2>/dev/null || true
    done
}

measure() {
    local label=$1
    shift
    : >"$work/program.log"
    start_program "$program" "$@"
    wait_main_window >/dev/null || { echo "$label: no main window" >&2; exit 1; }
    sleep "$settle"
    if [ -n "$audio" ] && grep -q "Audio Stream Open Failed\|Audio: no output device" "$work/program.log"; then
        echo "$label: the program did not open the sound device" >&2
        exit 1
    fi
    local hz
    hz=$(getconf CLK_TCK)
    local before after
    before=$(process_ticks "$program_pid")
    thread_switches "$program_pid" >"$work/before"
    local t0 t1
    t0=$(date +%s.%N)
    sleep "$sampled"
    after=$(process_ticks "$program_pid")
    thread_switches "$program_pid" >"$work/after"
    t1=$(date +%s.%N)
    awk -v a="$after" -v b="$before" -v hz="$hz" -v t0="$t0" -v t1="$t1" -v label="$label" \
        'BEGIN { printf "%s: %.2f %% of a core over %.1f s (load %s)\n", label, 100 * (a - b) / hz / (t1 - t0), t1 - t0,
                 "'"$(cut -d' ' -f1-3 /proc/loadavg)"'" }'
    awk -v t0="$t0" -v t1="$t1" 'NR == FNR { seen[$1] = $3; next }
         { d = $3 - ($1 in seen ? seen[$1] : 0); total += d; if (d > 0) printf "    thread %-8s %-16s %7.1f wake-ups/s\n", $1, $2, d / (t1 - t0) }
         END { printf "    all threads               %7.1f wake-ups/s\n", total / (t1 - t0) }' "$work/before" "$work/after"
    stop_program
}

echo "program: $program; $(nproc) cores; sampling ${sampled} s after ${settle} s; sound device: ${audio:-none}"
measure "start panel"
measure "project open ($(basename "$project"))" "$project"
