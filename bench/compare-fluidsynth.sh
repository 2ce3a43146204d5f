#!/bin/sh
# Renders the dense General MIDI piece of SynthGMBench with this engine and with fluidsynth on the same font
# (Debian's TimGM6mb.sf2) and compares processor time: this engine's real-time factor per second of processor
# time, fluidsynth's from the processor time of its process at a polyphony of at least the piece's peak, once
# with its start-up and font load and once without (the processor time of the same command on an empty piece
# taken off, and the seconds of silence fluidsynth writes for that empty piece off the audio it rendered).
#
# The two run in turns, one rendering each per round, so that a change in the machine's load falls on both;
# the ratio is taken per round and given as the median and the best of the rounds.
#
# Usage: bench/compare-fluidsynth.sh [build folder] [rounds]   (default: build/release and 5 rounds; build it
# with -DCMAKE_BUILD_TYPE=Release)
set -eu

build=${1:-build/release}
rounds=${2:-5}
bench=$(find "$build" -type f -name bench_SynthGMBench -perm -u+x | head -n 1)
font=/usr/share/sounds/sf2/TimGM6mb.sf2
[ -n "$bench" ] || { echo "bench_SynthGMBench not found under $build" >&2; exit 1; }
[ -f "$font" ] || { echo "$font is missing (package timgm6mb-soundfont)" >&2; exit 1; }
command -v fluidsynth >/dev/null || { echo "fluidsynth is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" "$font" "$bench" "$rounds" <<'PY'
import json, os, resource, statistics, struct, subprocess, sys, wave

work, font, bench, rounds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
piece = os.path.join(work, "piece.mid")

def ours():
    """One timed rendering by this engine: its real-time factor and the piece's peak voice count."""
    out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_min_time=0.01"],
                         env=dict(os.environ, QVK_GM_MIDI=piece), stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, check=True).stdout
    run = json.loads(out)["benchmarks"][0]
    return run["rtf"], int(run.get("peak_voices", 0))

# The same file with no events: what fluidsynth spends on start-up, font load and writing an empty file.
empty = os.path.join(work, "empty.mid")
with open(empty, "wb") as f:
    track = b"\x00\xff\x2f\x00"
    f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) + b"MTrk" + struct.pack(">I", len(track)) + track)

def cpu_seconds(midi, out, polyphony):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(["fluidsynth", "-ni", "-R", "0", "-C", "0", "-r", "44100",
                    "-o", "synth.polyphony=%d" % polyphony, "-F", out, font, midi],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)

def seconds(path):
    w = wave.open(path)
    return w.getnframes() / w.getframerate()

rows = []
polyphony = None
for _ in range(rounds):
    rtf, peak_voices = ours()
    if polyphony is None:
        # fluidsynth's polyphony: the piece's peak or more, in steps of 64, never under its default of 256.
        polyphony = max(256, -(-max(peak_voices, 1) // 64) * 64)
    whole = cpu_seconds(piece, os.path.join(work, "out.wav"), polyphony)
    start = cpu_seconds(empty, os.path.join(work, "empty.wav"), polyphony)
    rows.append((rtf, whole, start))

audio = seconds(os.path.join(work, "out.wav"))
# fluidsynth renders some silence after the last event even of the empty file; the time taken off with the
# empty file's run is that silence's too, so its seconds come off the audio rendered as well.
empty_audio = seconds(os.path.join(work, "empty.wav"))
rendered = max(audio - empty_audio, 1e-9)

def summary(values):
    return "median %.2f, best %.2f" % (statistics.median(values), max(values))

ours_rtf = [r[0] for r in rows]
fluid_rendering = [rendered / max(r[1] - r[2], 1e-9) for r in rows]
fluid_whole = [audio / r[1] for r in rows]
print("piece: %.1f s of audio, peak %d voices; fluidsynth polyphony %d; %d rounds"
      % (audio, peak_voices, polyphony, rounds))
print("this engine:               x real time, %s (processor time)" % summary(ours_rtf))
print("fluidsynth, rendering:     x real time, %s (%.1f s of audio without the empty file's %.1f s, processor"
      " time without its start-up, median %.2f s)" % (summary(fluid_rendering), rendered, empty_audio,
                                                     statistics.median(r[1] - r[2] for r in rows)))
print("fluidsynth, with start-up: x real time, %s (start-up and font load median %.2f s)"
      % (summary(fluid_whole), statistics.median(r[2] for r in rows)))
print("ratio (rendering):         %s" % summary([o / f for o, f in zip(ours_rtf, fluid_rendering)]))
print("ratio (with start-up):     %s" % summary([o / f for o, f in zip(ours_rtf, fluid_whole)]))
PY
