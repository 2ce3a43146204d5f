#!/usr/bin/env python3
"""Writes the two small sound fonts shipped with the program, from samples synthesised here.

  MusicBox.sf2      a music-box comb tine: inharmonic partials that die quickly over a long-ringing fundamental
  DefaultPiano.sf2  a soft piano-like tone

Usage: scripts/make-soundfonts.py [output folder]   (default: resources/soundfonts beside this script's repo)

The files follow SoundFont 2.04 (RIFF 'sfbk'). Each sample holds its attack and then an exactly periodic
tail that is looped; the long decay comes from the volume envelope, which keeps the files small.
Standard library only, and deterministic: the same script writes the same bytes.
"""

import math
import os
import random
import struct
import sys

# Generator numbers of SoundFont 2.04.
GEN_PAN = 17
GEN_ATTACK_VOL = 34
GEN_HOLD_VOL = 35
GEN_DECAY_VOL = 36
GEN_SUSTAIN_VOL = 37
GEN_RELEASE_VOL = 38
GEN_INSTRUMENT = 41
GEN_KEY_RANGE = 43
GEN_INITIAL_ATTENUATION = 48
GEN_SAMPLE_ID = 53
GEN_SAMPLE_MODES = 54
GEN_INITIAL_FILTER_FC = 8


def timecents(seconds):
    return int(round(1200.0 * math.log2(seconds)))


def key_hz(key):
    return 440.0 * 2.0 ** ((key - 69) / 12.0)


def chunk(cid, data):
    out = cid.encode("ascii") + struct.pack("<I", len(data)) + data
    return out + (b"\0" if len(data) % 2 else b"")


def list_chunk(form, chunks, cid="LIST"):
    return chunk(cid, form.encode("ascii") + b"".join(chunks))


def text(value):
    data = value.encode("ascii") + b"\0"
    return data + (b"\0" if len(data) % 2 else b"")


def name20(value):
    return value.encode("ascii")[:19].ljust(20, b"\0")


class Sample:
    def __init__(self, name, values, rate, root, correction, loop_start, loop_end):
        self.name = name
        self.values = values  # floats in [-1, 1]
        self.rate = rate
        self.root = root
        self.correction = correction
        self.loop_start = loop_start  # relative, inclusive
        self.loop_end = loop_end  # relative, exclusive


def looped_tone(name, root, rate, attack_seconds, partials, steady, cycles):
    """A tone whose partials (ratio, amplitude, decay seconds) fade to nothing by attack_seconds, over a
    steady periodic part made of harmonics (number, amplitude); the steady part is looped over `cycles`
    periods. The fundamental is moved to a whole number of samples per loop and the pitch correction
    takes up the difference."""
    target = key_hz(root)
    loop_length = int(round(cycles * rate / target))
    frequency = cycles * rate / loop_length
    correction = int(round(-1200.0 * math.log2(frequency / target)))
    loop_start = int(attack_seconds * rate)
    total = loop_start + loop_length
    nyquist = 0.45 * rate
    rng = random.Random(root)
    values = []
    for n in range(total):
        t = n / rate
        value = 0.0
        for number, amplitude in steady:
            if frequency * number < nyquist:
                value += amplitude * math.sin(2.0 * math.pi * frequency * number * t)
        # The attack's partials and a short strike noise, faded to exactly 0 at the loop start.
        fade = max(0.0, 1.0 - t / attack_seconds)
        fade = fade * fade * (3.0 - 2.0 * fade)
        for ratio, amplitude, decay in partials:
            if frequency * ratio < nyquist:
                value += fade * amplitude * math.exp(-t / decay) * math.sin(2.0 * math.pi * frequency * ratio * t)
        value += fade * 0.02 * math.exp(-t / 0.004) * (rng.random() * 2.0 - 1.0)
        values.append(value)
    # A click-free start.
    for n in range(min(16, total)):
        values[n] *= n / 16.0
    peak = max(abs(v) for v in values) or 1.0
    values = [0.9 * v / peak for v in values]
    return Sample(name, values, rate, root, correction, loop_start, loop_start + loop_length)


def build_sf2(bank_name, comment, preset_name, program, zones):
    """zones: list of (sample, low key, high key, list of (generator, amount)) for one instrument."""
    samples = [zone[0] for zone in zones]

    smpl = bytearray()
    shdr = bytearray()
    for index, sample in enumerate(samples):
        start = len(smpl) // 2
        for v in sample.values:
            smpl += struct.pack("<h", max(-32767, min(32767, int(round(v * 32767.0)))))
        end = len(smpl) // 2
        smpl += b"\0\0" * 46  # the zero points SoundFont 2 wants after every sample
        shdr += name20(sample.name)
        shdr += struct.pack("<IIIII", start, end, start + sample.loop_start, start + sample.loop_end, sample.rate)
        shdr += struct.pack("<Bb", sample.root, sample.correction)
        shdr += struct.pack("<HH", 0, 1)  # no link, mono
    shdr += name20("EOS") + b"\0" * 26

    def amount(value):
        return struct.pack("<h", value) if value < 0x8000 else struct.pack("<H", value)

    igen = bytearray()
    ibag = bytearray()
    for index, (sample, low, high, generators) in enumerate(zones):
        ibag += struct.pack("<HH", len(igen) // 4, 0)
        igen += struct.pack("<H", GEN_KEY_RANGE) + bytes([low, high])
        for oper, value in generators:
            igen += struct.pack("<H", oper) + amount(value)
        igen += struct.pack("<HH", GEN_SAMPLE_ID, index)
    ibag += struct.pack("<HH", len(igen) // 4, 0)
    igen += b"\0" * 4
    inst = name20(preset_name) + struct.pack("<H", 0) + name20("EOI") + struct.pack("<H", len(zones))
    imod = b"\0" * 10

    pgen = struct.pack("<HH", GEN_INSTRUMENT, 0) + b"\0" * 4
    pbag = struct.pack("<HH", 0, 0) + struct.pack("<HH", 1, 0)
    pmod = b"\0" * 10
    phdr = name20(preset_name) + struct.pack("<HHHIII", program, 0, 0, 0, 0, 0)
    phdr += name20("EOP") + struct.pack("<HHHIII", 0, 0, 1, 0, 0, 0)

    info = list_chunk(
        "INFO",
        [
            chunk("ifil", struct.pack("<HH", 2, 1)),
            chunk("isng", text("EMU8000")),
            chunk("INAM", text(bank_name)),
            chunk("ICMT", text(comment)),
            chunk("ISFT", text("make-soundfonts.py")),
        ],
    )
    sdta = list_chunk("sdta", [chunk("smpl", bytes(smpl))])
    pdta = list_chunk(
        "pdta",
        [
            chunk("phdr", phdr),
            chunk("pbag", pbag),
            chunk("pmod", pmod),
            chunk("pgen", pgen),
            chunk("inst", inst),
            chunk("ibag", bytes(ibag)),
            chunk("imod", imod),
            chunk("igen", bytes(igen)),
            chunk("shdr", bytes(shdr)),
        ],
    )
    return list_chunk("sfbk", [info, sdta, pdta], "RIFF")


def key_ranges(roots):
    """Splits the keyboard between the roots, each root in the middle of its range."""
    ranges = []
    for i, root in enumerate(roots):
        low = 0 if i == 0 else (roots[i - 1] + root) // 2 + 1
        high = 127 if i == len(roots) - 1 else (root + roots[i + 1]) // 2
        ranges.append((low, high))
    return ranges


def music_box():
    rate = 32000
    roots = [60, 72, 84, 96]
    # A comb tine is a clamped bar: its overtones lie near 6.27 and 17.55 times the fundamental and die
    # within a few tenths of a second; the fundamental rings on.
    partials = [(6.267, 0.45, 0.08), (17.55, 0.2, 0.03), (2.0, 0.12, 0.15), (34.39, 0.05, 0.015)]
    steady = [(1, 1.0)]
    zones = []
    for root, (low, high) in zip(roots, key_ranges(roots)):
        sample = looped_tone("tine%d" % root, root, rate, 0.35, partials, steady, 120)
        decay = 7.0 - (root - 60) * 0.12  # low tines ring longer
        zones.append(
            (
                sample,
                low,
                high,
                [
                    (GEN_SAMPLE_MODES, 1),
                    (GEN_ATTACK_VOL, timecents(0.001)),
                    (GEN_DECAY_VOL, timecents(decay)),
                    (GEN_SUSTAIN_VOL, 1000),
                    (GEN_RELEASE_VOL, timecents(1.5)),
                ],
            )
        )
    return build_sf2("Music Box", "A music-box comb, synthesised", "Music Box", 0, zones)


def piano():
    rate = 22050
    roots = [36, 48, 60, 72, 84]
    # Bright, slightly stretched overtones at the hammer's strike settle into a mellow harmonic tone.
    partials = [(2.002, 0.35, 0.25), (3.006, 0.25, 0.18), (4.012, 0.18, 0.12), (5.02, 0.12, 0.08),
                (6.03, 0.08, 0.06), (7.04, 0.05, 0.05), (8.06, 0.04, 0.04)]
    steady = [(1, 1.0), (2, 0.28), (3, 0.1), (4, 0.04)]
    zones = []
    for root, (low, high) in zip(roots, key_ranges(roots)):
        sample = looped_tone("piano%d" % root, root, rate, 0.4, partials, steady, 60)
        decay = 9.0 - (root - 36) * 0.1
        zones.append(
            (
                sample,
                low,
                high,
                [
                    (GEN_SAMPLE_MODES, 1),
                    (GEN_ATTACK_VOL, timecents(0.003)),
                    (GEN_HOLD_VOL, timecents(0.05)),
                    (GEN_DECAY_VOL, timecents(decay)),
                    (GEN_SUSTAIN_VOL, 1000),
                    (GEN_RELEASE_VOL, timecents(0.45)),
                    (GEN_INITIAL_ATTENUATION, 20),
                ],
            )
        )
    return build_sf2("Default Piano", "A soft piano-like tone, synthesised", "Piano", 0, zones)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "soundfonts")
    os.makedirs(folder, exist_ok=True)
    for name, data in (("MusicBox.sf2", music_box()), ("DefaultPiano.sf2", piano())):
        path = os.path.join(folder, name)
        with open(path, "wb") as out:
            out.write(data)
        print("%s: %d bytes" % (path, len(data)))


if __name__ == "__main__":
    main()
