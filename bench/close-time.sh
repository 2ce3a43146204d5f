#!/bin/bash
# Measures how long the program takes to end after the user closed it without saving: on a private Xvfb (with
# openbox) and a prepared user folder (a second start), each run opens a copy of a project from the command
# line, changes it (Ctrl+A, Delete), clicks the main window's close button, waits for the save question and
# clicks its "不保存" through XTest, and times from that click's release to the end of the process (waitpid).
# The program's log lines are read as they come, so -v shows, per run, what was logged after the click and when.
# Prints every run, then best and median, and the load before and after.
#
# Usage: bench/close-time.sh [-n RUNS] [-v] [BUILD_DIR] [PROJECT]
#   BUILD_DIR  default build/release (-DCMAKE_BUILD_TYPE=Release)
#   PROJECT    default the build's example frere-jacques.qvp
#   -n RUNS    runs (default 9)
#   -v         print each run's log lines after the click, with their times
# CLOSE_AUDIO gives the program a sound device as bench/idle-cpu.sh does: "jack" (a JACK server of its own with the
# dummy driver) or "alsa-null" (an ALSA device that discards the sound); without it the program runs without one.
# CLOSE_DISPLAY names the X display to start (say :140); by default Xvfb picks a free one. CLOSE_STRACE=PREFIX
# attaches strace -f -tt -T to the program before the click and writes PREFIX.RUN (the tracing slows the close:
# for finding where the time goes, not for the figures).
set -eu

runs=9
verbose=0
while getopts "n:v" option; do
    case $option in
    n) runs=$OPTARG ;;
    v) verbose=1 ;;
    *) awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
program=$(realpath -m "$build/bin/Quavertonwick")
project=$(realpath -m "${2:-$build/examples/frere-jacques.qvp}")
[ -x "$program" ] || { echo "$program not found: build the Release program first" >&2; exit 1; }
[ -f "$project" ] || { echo "no project at $project" >&2; exit 1; }
for tool in Xvfb openbox xprop xdotool python3; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d)
. "$(dirname "$0")/session.sh"
trap session_cleanup EXIT

if [ -n "${CLOSE_DISPLAY:-}" ]; then
    Xvfb "$CLOSE_DISPLAY" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    export DISPLAY=$CLOSE_DISPLAY
    for _ in $(seq 100); do
        xprop -root >/dev/null 2>&1 && break
        sleep 0.1
    done
else
    # Xvfb picks a free display number itself and writes it to the descriptor.
    exec {displayfd}<> <(:)
    Xvfb -displayfd "$displayfd" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    read -r -t 30 -u "$displayfd" number || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
    exec {displayfd}<&-
    export DISPLAY=":$number"
fi
openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
done

mkdir -p "$work/home"
export HOME="$work/home"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME
export SDL_VIDEODRIVER=x11
audio=${CLOSE_AUDIO:-}
case "$audio" in
"") ;;
jack)
    session_jack "qvk-close-$$" 512
    export "${program_env[@]}"
    ;;
alsa-null)
    printf 'pcm.qvknull {\n    type null\n    hint { description "Discards the sound" }\n}\n' >"$HOME/.asoundrc"
    export JACK_NO_START_SERVER=1
    ;;
*)
    echo "CLOSE_AUDIO is jack or alsa-null" >&2
    exit 1
    ;;
esac

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo "program: $program"
echo "project: $project"
echo "display: $DISPLAY (Xvfb 1920x1080x24, openbox); sound device: ${audio:-none}"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"

python3 - "$program" "$project" "$runs" "$verbose" "$work" "$audio" "$(cd "$(dirname "$0")" && pwd)" <<'PY'
import ctypes, ctypes.util, os, re, shutil, signal, statistics, subprocess, sys, threading, time

program, project, runs, verbose, work, audio, bench = (sys.argv[1], sys.argv[2], int(sys.argv[3]),
                                                       sys.argv[4] == "1", sys.argv[5], sys.argv[6], sys.argv[7])
x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
Window = ctypes.c_ulong

class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", Window), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]

class XTextProperty(ctypes.Structure):
    _fields_ = [("value", ctypes.c_void_p), ("encoding", ctypes.c_ulong), ("format", ctypes.c_int),
                ("nitems", ctypes.c_ulong)]

x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = Window
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XQueryTree.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                           ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint)]
x11.XGetWMName.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(XTextProperty)]
x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(XWindowAttributes)]
x11.XTranslateCoordinates.argtypes = [ctypes.c_void_p, Window, Window, ctypes.c_int, ctypes.c_int,
                                      ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(Window)]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
# Windows come and go between the calls: their errors are expected and ignored.
ErrorHandler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
ignore_errors = ErrorHandler(lambda display, event: 0)
x11.XSetErrorHandler(ignore_errors)
display = x11.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the display")
root = x11.XDefaultRootWindow(display)
IsViewable = 2

def viewable_windows():
    """(name, window, width, height) of every viewable named window, at any depth (openbox reparents)."""
    found = []
    def walk(window, depth):
        root_out, parent_out = Window(), Window()
        children, count = ctypes.POINTER(Window)(), ctypes.c_uint()
        if not x11.XQueryTree(display, window, ctypes.byref(root_out), ctypes.byref(parent_out),
                              ctypes.byref(children), ctypes.byref(count)):
            return
        ids = [children[i] for i in range(count.value)]
        if children:
            x11.XFree(children)
        for child in ids:
            attributes = XWindowAttributes()
            if not x11.XGetWindowAttributes(display, child, ctypes.byref(attributes)):
                continue
            if attributes.map_state != IsViewable:
                continue
            name = XTextProperty()
            if x11.XGetWMName(display, child, ctypes.byref(name)) and name.value:
                text = ctypes.string_at(name.value, name.nitems * name.format // 8).decode("utf-8", "replace")
                found.append((text, child, attributes.width, attributes.height))
                x11.XFree(name.value)
            if depth < 3:
                walk(child, depth + 1)
    walk(root, 0)
    return found

def on_root(window, x, y):
    rx, ry, child = ctypes.c_int(), ctypes.c_int(), Window()
    x11.XTranslateCoordinates(display, window, root, x, y, ctypes.byref(rx), ctypes.byref(ry), ctypes.byref(child))
    return rx.value, ry.value

def move(x, y):
    xtst.XTestFakeMotionEvent(display, -1, x, y, 0)
    x11.XSync(display, 0)

def click():
    """Presses and releases the left button; the time of the release (monotonic)."""
    xtst.XTestFakeButtonEvent(display, 1, 1, 0)
    x11.XSync(display, 0)
    time.sleep(0.05)
    xtst.XTestFakeButtonEvent(display, 1, 0, 0)
    x11.XSync(display, 0)
    return time.monotonic()

def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])

def wait_for(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = condition()
        if found:
            return found
        time.sleep(0.005)
    raise RuntimeError("timed out waiting for " + what)

def settle(pid, seconds=30):
    """Until the process used under two clock ticks in half a second: the start's work is done."""
    deadline = time.monotonic() + seconds
    last = cpu_ticks(pid)
    while time.monotonic() < deadline:
        time.sleep(0.5)
        now = cpu_ticks(pid)
        if now - last < 2:
            return
        last = now

def run(index, first):
    lines = []
    def read(stream):
        for raw in stream:
            lines.append((time.monotonic(), raw.decode("utf-8", "replace").rstrip("\n")))
    copy = os.path.join(work, "close-%d.qvp" % index)
    shutil.copyfile(project, copy)
    process = subprocess.Popen([program] + ([] if first else [copy]), stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
    reader = threading.Thread(target=read, args=(process.stdout,), daemon=True)
    reader.start()
    try:
        if first:
            # The first start writes the usage record and the preferences; the later ones are second starts.
            wait_for(lambda: os.path.exists(os.path.join(os.environ["HOME"],
                                                         ".local/share/Quavertonwick/UsageData.dat")), 60, "first start")
            settle(process.pid)
            return None, []
        main = wait_for(lambda: next((w for n, w, width, height in viewable_windows()
                                      if n.startswith("Quavertonwick") and width >= 800), None), 60, "main window")
        settle(process.pid)
        if audio and any("Audio Stream Open Failed" in line for _, line in lines):
            sys.exit("the program did not open the sound device")
        subprocess.run(["xdotool", "windowactivate", "--sync", str(main)], check=False)
        subprocess.run(["xdotool", "key", "ctrl+a"], check=True)
        subprocess.run(["xdotool", "key", "Delete"], check=True)
        settle(process.pid)
        attributes = XWindowAttributes()
        x11.XGetWindowAttributes(display, main, ctypes.byref(attributes))
        # The close button: the right end of the title bar.
        move(*on_root(main, attributes.width - 20, 14))
        time.sleep(0.1)
        click()
        wait_for(lambda: any("是否保存更改到" in line or "当前工程还未保存" in line for _, line in lines) or
                 (any("确定退出" in line for _, line in lines) and sys.exit("the project was not changed: no save question")),
                 30, "the save question")
        message = wait_for(lambda: next((w for n, w, width, height in viewable_windows() if n == "提示"), None), 30,
                           "the message window")
        settle(process.pid)
        x11.XGetWindowAttributes(display, message, ctypes.byref(attributes))
        # "不保存", the middle one of the three buttons along the bottom.
        move(*on_root(message, attributes.width // 2, attributes.height - BUTTON_FROM_BOTTOM))
        tracer = None
        if os.environ.get("CLOSE_STRACE"):
            out = "%s.%d" % (os.environ["CLOSE_STRACE"], index)
            tracer = subprocess.Popen(["strace", "-f", "-tt", "-T", "-o", out, "-p", str(process.pid)],
                                      stderr=subprocess.DEVNULL)
            wait_for(lambda: os.path.exists(out), 30, "strace")
            time.sleep(1.0)  # until every thread is attached
        time.sleep(0.2)
        clicked = click()
        process.wait(timeout=60)
        ended = time.monotonic()
        if tracer is not None:
            tracer.wait(timeout=30)
        reader.join(timeout=5)
        return ended - clicked, [(at - clicked, line) for at, line in lines if at >= clicked - 0.2]
    finally:
        if process.poll() is None:
            process.send_signal(signal.SIGKILL)
            process.wait()

def choose_device():
    sys.path.insert(0, bench)
    import sound_device
    sound_device.choose(audio, os.path.join(os.environ["HOME"], ".local/share/Quavertonwick/Config.json"))

BUTTON_FROM_BOTTOM = int(os.environ.get("CLOSE_BUTTON_FROM_BOTTOM", "20"))
run(0, True)
if audio:
    choose_device()
times = []
print("%4s %12s" % ("run", "close [s]"))
for index in range(1, runs + 1):
    seconds, lines = run(index, False)
    times.append(seconds)
    print("%4d %12.3f" % (index, seconds))
    if verbose:
        for at, line in lines:
            print("      %+7.3f  %s" % (at, line))
print()
print("click to process end: best %.3f s, median %.3f s (%d runs)" % (min(times), statistics.median(times), len(times)))
PY
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
