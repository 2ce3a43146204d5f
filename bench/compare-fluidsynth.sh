#!/bin/sh
# Renders the dense General MIDI piece of SynthGMBench with this engine and with fluidsynth on the same font
# (Debian's TimGM6mb.sf2) and compares processor time: this engine's real-time factor per second of processor
# time, fluidsynth's from the processor time of its process at a polyphony of at least the piece's peak, once
# with its start-up and font load and once without (the processor time of the same command on an empty piece
# taken off).
#
# Usage: bench/compare-fluidsynth.sh [build folder]   (default: build/release; build it with -DCMAKE_BUILD_TYPE=Release)
set -eu

build=${1:-build/release}
bench=$(find "$build" -type f -name bench_SynthGMBench -perm -u+x | head -n 1)
font=/usr/share/sounds/sf2/TimGM6mb.sf2
[ -n "$bench" ] || { echo "bench_SynthGMBench not found under $build" >&2; exit 1; }
[ -f "$font" ] || { echo "$font is missing (package timgm6mb-soundfont)" >&2; exit 1; }
command -v fluidsynth >/dev/null || { echo "fluidsynth is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

QVK_GM_MIDI="$work/piece.mid" "$bench" --benchmark_format=json --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true >"$work/ours.json"

python3 - "$work" "$font" <<'PY'
import json, os, resource, statistics, struct, subprocess, sys, wave

work, font = sys.argv[1], sys.argv[2]
runs = [b for b in json.load(open(os.path.join(work, "ours.json")))["benchmarks"]
        if b.get("aggregate_name") == "median"]
ours = runs[0]["rtf"]
peak_voices = int(runs[0].get("peak_voices", 0))
# fluidsynth's polyphony: the piece's peak or more, in steps of 64, never under its default of 256.
polyphony = max(256, -(-max(peak_voices, 1) // 64) * 64)

# The same file with no events: what fluidsynth spends on start-up, font load and writing an empty file.
empty = os.path.join(work, "empty.mid")
with open(empty, "wb") as f:
    track = b"\x00\xff\x2f\x00"
    f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) + b"MTrk" + struct.pack(">I", len(track)) + track)

def cpu_seconds(midi, out):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(["fluidsynth", "-ni", "-R", "0", "-C", "0", "-r", "44100",
                    "-o", "synth.polyphony=%d" % polyphony, "-F", out, font, midi],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)

whole, start = [], []
for _ in range(3):
    whole.append(cpu_seconds(os.path.join(work, "piece.mid"), os.path.join(work, "out.wav")))
    start.append(cpu_seconds(empty, os.path.join(work, "empty.wav")))
w = wave.open(os.path.join(work, "out.wav"))
audio = w.getnframes() / w.getframerate()
whole_s, start_s = statistics.median(whole), statistics.median(start)
render_s = max(whole_s - start_s, 1e-9)
print("piece: %.1f s of audio, peak %d voices; fluidsynth polyphony %d" % (audio, peak_voices, polyphony))
print("this engine:              %.1f x real time (processor time, median of 3)" % ours)
print("fluidsynth, rendering:    %.1f x real time (%.2f s processor time without its start-up)" % (audio / render_s, render_s))
print("fluidsynth, with start-up: %.1f x real time (%.2f s, of which start-up and font load %.2f s)" % (audio / whole_s, whole_s, start_s))
print("ratio (rendering):        %.2f" % (ours / (audio / render_s)))
print("ratio (with start-up):    %.2f" % (ours / (audio / whole_s)))
PY
