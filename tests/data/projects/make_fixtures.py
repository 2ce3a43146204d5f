#!/usr/bin/env python3
"""Writes the project file fixtures of this folder (run from anywhere; files land beside this script)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def short_string(text):
    data = text.encode("utf-8")
    return struct.pack("<h", len(data)) + data


def metadata(entries):
    out = struct.pack("<I", len(entries))
    for key, value in entries:
        k = key.encode("utf-8")
        out += struct.pack("<I", len(k) | (len(value) << 8)) + k + value
    return out


def sized(body):
    """A part whose u32 size counts from its own first byte."""
    return struct.pack("<I", len(body) + 4) + body


def chunk(tag, body):
    return tag + sized(body)


def header(format_version, instrument, chunks):
    fixed = struct.pack("<iIhh", 0, 500000, 4, 4)
    if format_version > 0:
        fixed += struct.pack("<i", 100000)
    fixed += struct.pack("<hi", 96, 0) + short_string(instrument) + struct.pack("<I", chunks)
    return (b"QVP" + struct.pack("<h", format_version) + struct.pack("<hhh", 3, 0, 0) +
            struct.pack("<hhh", 3, 0, 0) + sized(fixed) + metadata([]))


def note(tick, key, length, velocity):
    return bytes([0x10, 0]) + struct.pack("<iBIB", tick, key, length, velocity)


def track(name, channel, notes):
    fixed = sized(short_string(name) + struct.pack("<IiIB", channel, 1, 7, 0))
    events = sized(struct.pack("<Ih", len(notes), 1) + bytes([1, 10]) + b"".join(notes))
    return bytes([1]) + sized(fixed + metadata([]) + events)


def channel(ident, entries):
    fixed = sized(short_string("Channel") + struct.pack("<IhhBB", ident, 1000, 500, 0, 0) + short_string("") +
                  struct.pack("<i", 0))
    return fixed + metadata(entries) + struct.pack("<I", 4)


def format0_paperstrip30():
    tracks = struct.pack("<I", 1) + track("Track", 0, [note(0, 72, 96, 204), note(96, 5, 96, 204)])
    channels = struct.pack("<I", 1) + channel(0, [
        ("effect.reverb.mix", struct.pack("<h", 500)),
        ("effect.reverb.room", struct.pack("<h", 250)),
        ("rg", bytes([72, 73])),
    ])
    return (header(0, "Instrument_Preset_PaperStripMusicBox_30Note", 2) + chunk(b"TRK", tracks) +
            chunk(b"CNL", channels) + metadata([]))


with open(os.path.join(HERE, "format0_paperstrip30.qvp"), "wb") as out:
    out.write(format0_paperstrip30())
