#!/usr/bin/env python3
"""Writes resources/sound_metronome.wav: a 30 ms stereo click, a 1.5 kHz sine under a fast decay."""
import math
import struct
import sys
import wave

RATE = 44100
LENGTH = int(RATE * 0.03)


def main(path):
    frames = bytearray()
    for i in range(LENGTH):
        t = i / RATE
        value = 0.5 * math.sin(2 * math.pi * 1500 * t) * math.exp(-t / 0.006)
        sample = int(round(value * 32767))
        frames += struct.pack("<hh", sample, sample)
    with wave.open(path, "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(bytes(frames))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/sound_metronome.wav")
