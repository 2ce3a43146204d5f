# What the bench scripts that drive the program from outside share: a private X server (Xvfb of 1920 x 1080 with
# openbox), an optional JACK server of their own, the program started with a prepared user folder, and the main
# window's id. Sourced, not run. The caller sets `display`, `work` (a scratch folder, removed at the end) and
# `home` (the user folder) and calls `session_cleanup` from its EXIT trap; `program_env` holds extra environment
# for the program (a sound device's).

xvfb_pid=""
wm_pid=""
program_pid=""
jack_pid=""
program_env=()
jack_lock=/tmp/qvk-jack-tests.lock

session_cleanup() {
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
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}

# session_jack NAME PERIOD: a JACK server of its own with the dummy driver (44100 Hz, PERIOD frames a cycle); the
# program is pointed at it through program_env.
session_jack() {
    local server=$1 period=$2 failed=""
    for tool in jackd jack_wait; do
        command -v "$tool" >/dev/null || { echo "$tool is missing (Debian package jackd2)" >&2; exit 1; }
    done
    # JACK servers that start or stop at the same moment race on JACK's shared registry: take turns with the
    # tests' servers.
    (
        flock 9
        jackd --no-realtime -t 5000 -n "$server" -d dummy -r 44100 -p "$period" >"$work/jackd.log" 2>&1 9>&- &
        echo $! >"$work/jackd.pid"
        jack_wait -w -t 15 -s "$server" >/dev/null 9>&-
    ) 9>>"$jack_lock" || failed=1
    jack_pid=$(cat "$work/jackd.pid")
    [ -z "$failed" ] || { echo "jackd did not come up" >&2; exit 1; }
    program_env=(JACK_DEFAULT_SERVER="$server" JACK_NO_START_SERVER=1)
}

# The X server and the window manager.
session_x() {
    Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        DISPLAY=$display xwininfo -root >/dev/null 2>&1 && break
        sleep 0.1
    done
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb $display did not start (in use?): $(tail -2 "$work/xvfb.log")" >&2; exit 1; }
    start_wm
}

# openbox, started again when it has gone: a window manager that went with a killed client leaves the next
# program's window without the focus.
start_wm() {
    command -v openbox >/dev/null || return 0
    [ -n "$wm_pid" ] && kill -0 "$wm_pid" 2>/dev/null && return 0
    DISPLAY=$display openbox >>"$work/openbox.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 100); do
        DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.1
    done
}

# start_program PROGRAM [ARGUMENTS...]: in the background, in the user folder, its output in $work/program.log.
start_program() {
    local run=$1
    shift
    env -C "$home" DISPLAY="$display" HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
        XDG_CACHE_HOME="$home/cache" SDL_VIDEODRIVER=x11 "${program_env[@]}" "$run" "$@" >>"$work/program.log" 2>&1 &
    program_pid=$!
}
stop_program() {
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=""
}

# first_start PROGRAM: the first start writes the usage record and the preferences; the next ones are later starts.
first_start() {
    start_program "$1"
    for _ in $(seq 1200); do
        size=$(stat -c %s "$home/data/Quavertonwick/UsageData.dat" 2>/dev/null || echo 0)
        [ "$size" -ge 12 ] && [ -f "$home/data/Quavertonwick/Config.json" ] && break
        sleep 0.1
    done
    stop_program
}

# use_sound_device KIND (jack or alsa-null): the preferences name that device (bench/sound_device.py).
use_sound_device() {
    env "${program_env[@]}" HOME="$home" python3 "$(dirname "${BASH_SOURCE[0]}")/sound_device.py" "$1" \
        "$home/data/Quavertonwick/Config.json"
}

# The id of the mapped top-level window of at least 800x500 pixels (the main window in its frame), or nothing.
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

# wait_main_window: the main window's id once it shows (within a minute, while the program runs), else a
# message and the end of the script.
wait_main_window() {
    local window=""
    for _ in $(seq 600); do
        window=$(main_window)
        [ -n "$window" ] && break
        kill -0 "$program_pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "the main window never showed" >&2; tail -20 "$work/program.log" >&2; exit 1; }
    echo "$window"
}
