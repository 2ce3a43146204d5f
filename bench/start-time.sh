#!/bin/bash
# Measures the program's start from outside: on a private Xvfb (with openbox) and a prepared user folder (a
# second start: the first start ran once, so neither the welcome panel nor the first-use notice shows), it
# starts the program N times and polls the X window tree for each phase:
#   exec -> launch window mapped -> main window mapped -> main window's first frame drawn
# (drawn: the right quarter of a row through the title bar, where the window buttons are, shows three colours or
# more at the window's current size, where a window not yet drawn shows one; a frame drawn at the size asked
# for before the maximizing, which lands in a corner of the maximized window, does not count). Each run also times the program's log lines (read from its standard output as they come),
# so the phases can be broken down; -v prints them. Once the first frame is drawn and the program has been left
# alone for a few seconds, its resident memory and thread count are read.
# Prints every run, then best and median of each phase, of the main window's time after the launch window
# (which shows for 1.5 s by design before it hands over), of the first frame after that hand-over and of the
# time the main window was mapped but not yet drawn, and the load before and after.
#
# Usage: bench/start-time.sh [-n RUNS] [-v] [-k] [program]
#   program  default build/release/bin/Quavertonwick (-DCMAKE_BUILD_TYPE=Release)
#   -n RUNS  runs after the first start (default 7)
#   -v       print each run's log lines with their times
#   -k       keep the scratch home folder (its path is printed)
set -eu

runs=7
verbose=0
keep=0
while getopts "n:vk" option; do
    case $option in
    n) runs=$OPTARG ;;
    v) verbose=1 ;;
    k) keep=1 ;;
    *) awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$root/build/release/bin/Quavertonwick}")
[ -x "$program" ] || { echo "$program not found: build the Release program first" >&2; exit 1; }
for tool in Xvfb openbox xprop python3; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
wm_pid=
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    if [ "$keep" = 1 ]; then echo "home kept: $work/home"; else rm -rf "$work"; fi
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it to the descriptor.
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 30 -u "$displayfd" number || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
exec {displayfd}<&-
export DISPLAY=":$number"
openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
done

mkdir -p "$work/home"
export HOME="$work/home"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo "program: $program"
echo "display: $DISPLAY (Xvfb 1920x1080x24, openbox)"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"

python3 - "$program" "$runs" "$verbose" <<'PY'
import ctypes, ctypes.util, os, signal, statistics, subprocess, sys, threading, time

program, runs, verbose = sys.argv[1], int(sys.argv[2]), sys.argv[3] == "1"
x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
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

class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]

x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = Window
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XQueryTree.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                           ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint)]
class XTextProperty(ctypes.Structure):
    _fields_ = [("value", ctypes.c_void_p), ("encoding", ctypes.c_ulong), ("format", ctypes.c_int),
                ("nitems", ctypes.c_ulong)]

# XGetWMName, not XFetchName: SDL writes the name as UTF8_STRING, which XFetchName does not return.
x11.XGetWMName.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(XTextProperty)]
x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(XWindowAttributes)]
x11.XGetImage.restype = ctypes.POINTER(XImage)
x11.XGetImage.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                          ctypes.c_ulong, ctypes.c_int]
x11.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
# Windows come and go between the calls: their errors are expected and ignored.
ErrorHandler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
ignore_errors = ErrorHandler(lambda display, event: 0)
x11.XSetErrorHandler(ignore_errors)
display = x11.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the display")
root = x11.XDefaultRootWindow(display)
IsViewable, ZPixmap = 2, 2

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

def drawn(window):
    """True once the right quarter of a row through the title bar (the window buttons) holds three colours or
    more at the window's current size: a window not yet drawn shows one (its background, or black), and a frame
    drawn at another size lies elsewhere. The launch window lies over the middle only."""
    attributes = XWindowAttributes()
    if not x11.XGetWindowAttributes(display, window, ctypes.byref(attributes)):
        return False
    width, height = attributes.width, attributes.height
    x, y, w = width * 3 // 4, min(19, height - 1), width - width * 3 // 4
    image = x11.XGetImage(display, window, x, y, max(w, 1), 1, ctypes.c_ulong(~0).value, ZPixmap)
    if not image:
        return False
    pixel_bytes = image.contents.bits_per_pixel // 8
    data = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * image.contents.height)
    x11.XDestroyImage(image)
    return pixel_bytes > 0 and len({data[i:i + pixel_bytes] for i in range(0, len(data), pixel_bytes)}) >= 3

def status(pid):
    values = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, value = line.partition(":")
            values[key] = value.strip()
    return values

def stop(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()

def run(first):
    lines = []
    def read(stream, start):
        for raw in stream:
            lines.append((time.monotonic() - start, raw.decode("utf-8", "replace").rstrip("\n")))
    start = time.monotonic()
    process = subprocess.Popen([program], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
    reader = threading.Thread(target=read, args=(process.stdout, start), daemon=True)
    reader.start()
    phases = {}
    main = None
    deadline = start + 120
    try:
        while time.monotonic() < deadline and process.poll() is None:
            now = time.monotonic() - start
            windows = viewable_windows()
            if "launch" not in phases and any(name == "Launch" for name, *_ in windows):
                phases["launch"] = now
                if first:
                    break
            if "main" not in phases:
                for name, window, width, height in windows:
                    if name.startswith("Quavertonwick"):
                        phases["main"], main = now, window
            if main is not None and "frame" not in phases and drawn(main):
                phases["frame"] = now
                break
            time.sleep(0.003)
        if first:
            # The usage record and the preferences are written before the launch window shows.
            stop(process)
            return phases, lines, {}
        # Left alone for a while: what the program holds at idle after its start.
        time.sleep(5)
        held = status(process.pid) if process.poll() is None else {}
    finally:
        stop(process)
    reader.join(timeout=5)
    return phases, lines, held

phases, _, _ = run(first=True)
if "launch" not in phases:
    sys.exit("first start: the launch window never showed")
print("first start done (launch window at %.3f s); second starts:" % phases["launch"])

names = [("launch", "launch window mapped"), ("main", "main window mapped"), ("frame", "first frame drawn")]
results = {key: [] for key, _ in names}
memory = []
results_by_run = []
print("%4s %12s %12s %12s %10s %8s" % ("run", "launch [s]", "main [s]", "frame [s]", "RSS [MiB]", "threads"))
for index in range(runs):
    phases, lines, held = run(first=False)
    rss = int(held.get("VmRSS", "0 kB").split()[0]) / 1024 if held else float("nan")
    threads = held.get("Threads", "?")
    memory.append((rss, threads))
    results_by_run.append(phases)
    for key, _ in names:
        if key in phases:
            results[key].append(phases[key])
    cell = lambda key: "%12.3f" % phases[key] if key in phases else "%12s" % "-"
    print("%4d %s %s %s %10.1f %8s" % (index + 1, cell("launch"), cell("main"), cell("frame"), rss, threads))
    if verbose:
        for at, line in lines:
            print("      %7.3f  %s" % (at, line))

print()
for key, label in names:
    values = results[key]
    if values:
        print("%-22s best %.3f s, median %.3f s (%d runs)" % (label + ":", min(values), statistics.median(values),
                                                               len(values)))
    else:
        print("%-22s not seen" % (label + ":"))
# The launch window hands over after its 1.5 s by design: what lies beyond that is the start's own cost.
after = [m - l for l, m in zip(results["launch"], results["main"])] if len(results["launch"]) == len(results["main"]) else []
if after:
    print("%-22s best %.3f s, median %.3f s (the launch window shows 1.5 s of it)" % ("main after launch:", min(after),
                                                                                    statistics.median(after)))
# Per run, from the hand-over (the launch window's 1.5 s after it was mapped) to the main window's first frame,
# and how long the main window was mapped before it showed a drawn frame.
def spans(first, second, offset=0.0):
    return [results_by_run[i][second] - results_by_run[i][first] - offset for i in range(len(results_by_run))
            if first in results_by_run[i] and second in results_by_run[i]]
for label, first, second, offset in (("frame after hand-over:", "launch", "frame", 1.5),
                                     ("mapped, not drawn:", "main", "frame", 0.0)):
    values = spans(first, second, offset)
    if values:
        print("%-22s best %.3f s, median %.3f s" % (label, min(values), statistics.median(values)))
rss = [m[0] for m in memory if m[0] == m[0]]
if rss:
    print("%-22s RSS median %.1f MiB, threads %s" % ("idle after start:", statistics.median(rss),
                                                    "/".join(sorted({str(m[1]) for m in memory}))))
PY
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
