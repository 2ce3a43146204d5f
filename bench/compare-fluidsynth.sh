#!/bin/sh
# Renders the dense General MIDI piece of SynthGMBench with this engine and with fluidsynth, one after the
# other on the same font (Debian's TimGM6mb.sf2), and prints both real-time factors and their ratio.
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
ours=$(python3 -c 'import json,sys
runs=[b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("aggregate_name")=="median"]
print(runs[0]["rtf"])' "$work/ours.json")

# The piece lasts 30 seconds; fluidsynth renders it faster than real time with reverb and chorus off.
start=$(date +%s.%N)
fluidsynth -ni -R 0 -C 0 -r 44100 -F "$work/out.wav" "$font" "$work/piece.mid" >/dev/null 2>&1
end=$(date +%s.%N)
seconds=$(python3 -c 'import sys; print(float(sys.argv[2]) - float(sys.argv[1]))' "$start" "$end")
audio=$(python3 -c 'import sys,wave
w=wave.open(sys.argv[1]); print(w.getnframes()/w.getframerate())' "$work/out.wav")

python3 -c 'import sys
ours=float(sys.argv[1]); audio=float(sys.argv[2]); seconds=float(sys.argv[3])
theirs=audio/seconds
print("this engine: %.1f x real time" % ours)
print("fluidsynth:  %.1f x real time (%.1f s of audio in %.2f s)" % (theirs, audio, seconds))
print("ratio:       %.2f" % (ours/theirs))' "$ours" "$audio" "$seconds"
