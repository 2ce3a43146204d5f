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
xvfb_pid=""
program_pid=""
jack_pid=""
jack_lock=/tmp/qvk-jack-tests.lock
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null
    if [ -n "$jack_pid" ]; then
        (
            flock 9
            kill "$jack_pid" 2>/dev/null
            for _ in $(seq 100); do
                kill -0 "$jack_pid" 2>/dev/null || break
                sleep 0.1
            done
        ) 9>>"$jack_lock"
    fi
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

home=$work/home
mkdir -p "$home"
audio_env=()
case "$audio" in
"") ;;
jack)
    for tool in jackd jack_wait; do
        command -v "$tool" >/dev/null || { echo "$tool is missing (Debian package jackd2)" >&2; exit 1; }
    done
    server=qvk-idle-$$
    # JACK servers that start or stop at the same moment race on JACK's shared registry: take turns with the
    # tests' servers.
    (
        flock 9
        jackd --no-realtime -t 5000 -n "$server" -d dummy -r 44100 -p "$period" >"$work/jackd.log" 2>&1 9>&- &
        echo $! >"$work/jackd.pid"
        jack_wait -w -t 15 -s "$server" >/dev/null 9>&-
    ) 9>>"$jack_lock" || failed=1
    jack_pid=$(cat "$work/jackd.pid")
    [ -z "${failed:-}" ] || { echo "jackd did not come up" >&2; exit 1; }
    audio_env=(JACK_DEFAULT_SERVER="$server" JACK_NO_START_SERVER=1)
    ;;
alsa-null)
    printf 'pcm.qvknull {\n    type null\n    hint { description "Discards the sound" }\n}\n' >"$home/.asoundrc"
    audio_env=(JACK_NO_START_SERVER=1)
    ;;
*)
    echo "IDLE_AUDIO is jack or alsa-null" >&2
    exit 1
    ;;
esac

Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    DISPLAY=$display xwininfo -root >/dev/null 2>&1 && break
    sleep 0.1
done
if command -v openbox >/dev/null; then
    DISPLAY=$display openbox >/dev/null 2>&1 &
fi

start_program() {
    env -C "$home" DISPLAY="$display" HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
        XDG_CACHE_HOME="$home/cache" SDL_VIDEODRIVER=x11 "${audio_env[@]}" "$program" "$@" >>"$work/program.log" 2>&1 &
    program_pid=$!
}
stop_program() {
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=""
}

# The first start writes the usage record and the preferences; the next one is a later start.
start_program
for _ in $(seq 1200); do
    size=$(stat -c %s "$home/data/Quavertonwick/UsageData.dat" 2>/dev/null || echo 0)
    [ "$size" -ge 12 ] && [ -f "$home/data/Quavertonwick/Config.json" ] && break
    sleep 0.1
done
stop_program

# PortAudio's default output is ALSA's, which has none here: the preferences name the device to open, found
# the way the program lists them (PortAudio's index of the JACK device, or of the ALSA device "qvknull").
if [ -n "$audio" ]; then
    device=$(env "${audio_env[@]}" HOME="$home" python3 - "$audio" 2>/dev/null <<'PYTHON'
import ctypes, sys
class DeviceInfo(ctypes.Structure):
    _fields_ = [("structVersion", ctypes.c_int), ("name", ctypes.c_char_p), ("hostApi", ctypes.c_int),
                ("maxInputChannels", ctypes.c_int), ("maxOutputChannels", ctypes.c_int)]
class HostApiInfo(ctypes.Structure):
    _fields_ = [("structVersion", ctypes.c_int), ("type", ctypes.c_int)]
pa = ctypes.CDLL("libportaudio.so.2")
pa.Pa_GetDeviceInfo.restype = ctypes.POINTER(DeviceInfo)
pa.Pa_GetHostApiInfo.restype = ctypes.POINTER(HostApiInfo)
pa.Pa_Initialize()
for index in range(pa.Pa_GetDeviceCount()):
    info = pa.Pa_GetDeviceInfo(index).contents
    system = pa.Pa_GetHostApiInfo(info.hostApi).contents.type
    if info.maxOutputChannels > 0 and ((sys.argv[1] == "jack" and system == 12) or info.name == b"qvknull"):
        print(index)
        break
PYTHON
)
    [ -n "$device" ] || { echo "PortAudio lists no $audio output device" >&2; exit 1; }
    sed -i "0,/\"device_id\": -\?[0-9]*/s//\"device_id\": $device/" "$home/data/Quavertonwick/Config.json"
    grep -q "\"device_id\": $device" "$home/data/Quavertonwick/Config.json" || { echo "no device in the preferences" >&2; exit 1; }
fi

# The number of mapped top-level windows of at least 800x500 pixels (the main window).
big_windows() {
    DISPLAY=$display xwininfo -root -children 2>/dev/null |
        awk '/^ +0x/ { if (match($0, /[0-9]+x[0-9]+\+/)) { split(substr($0, RSTART, RLENGTH - 1), s, "x");
             if (s[1] >= 800 && s[2] >= 500) n++ } } END { print n + 0 }'
}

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
    start_program "$@"
    local mapped=0
    for _ in $(seq 600); do
        if [ "$(big_windows)" -gt 0 ]; then
            mapped=1
            break
        fi
        kill -0 "$program_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ "$mapped" = 0 ]; then
        echo "$label: the main window never showed" >&2
        tail -20 "$work/program.log" >&2
        exit 1
    fi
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
