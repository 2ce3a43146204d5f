#!/usr/bin/env python3
"""Writes the installer's embedded resources as a C++ source: the application archive (a ZIP with
files.list), the licence text (UTF-8, CR LF line ends) and the two pictures, which are drawn here.

    make_setup_resources.py --out FILE.cpp --eula eula.txt --file NAME=PATH [--file NAME=PATH ...]

Only the Python standard library is used, and every byte is fixed by the inputs (no time stamps), so the
output is the same on every machine.
"""

import argparse
import io
import math
import struct
import sys
import zipfile
import zlib


def png(width, height, rgba):
    """A PNG of RGBA rows (bytes, top row first)."""
    raw = b"".join(b"\x00" + rgba[y * width * 4:(y + 1) * width * 4] for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def close_icon():
    """11 x 11: a light cross."""
    size = 11
    out = bytearray()
    for y in range(size):
        for x in range(size):
            cx, cy = x + 0.5, y + 0.5
            d = min(segment_distance(cx, cy, 1, 1, 10, 10), segment_distance(cx, cy, 10, 1, 1, 10))
            coverage = max(0.0, min(1.0, 1.1 - d))
            out += bytes([220, 220, 220, int(round(coverage * 255))])
    return png(size, size, bytes(out))


def logo():
    """471 x 168: a punched paper strip running across a music box's comb, on a transparent ground."""
    width, height = 471, 168
    pixels = [[0, 0, 0, 0] for _ in range(width * height)]

    def blend(x, y, color, coverage):
        a = color[3] / 255.0 * coverage
        if a <= 0:
            return
        p = pixels[y * width + x]
        pa = p[3] / 255.0
        oa = a + pa * (1 - a)
        for i in range(3):
            p[i] = int(round((color[i] * a + p[i] * pa * (1 - a)) / oa)) if oa > 0 else 0
        p[3] = int(round(oa * 255))

    strip_top, strip_bottom = 52, 116
    paper = (228, 220, 196, 255)
    for y in range(strip_top, strip_bottom):
        for x in range(20, width - 20):
            blend(x, y, paper, 1.0)
    # Holes: a fixed melody-like pattern over 15 rows of the strip.
    rows = 15
    seed = 12345
    holes = []
    for column in range(26):
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        row = seed % rows
        holes.append((34 + column * 16, strip_top + 4 + row * (strip_bottom - strip_top - 8) / (rows - 1)))
        if seed % 3 == 0:
            holes.append((34 + column * 16, strip_top + 4 + ((row + 4) % rows) * (strip_bottom - strip_top - 8) / (rows - 1)))
    hole = (40, 44, 56, 255)
    for hx, hy in holes:
        for y in range(int(hy) - 4, int(hy) + 5):
            for x in range(int(hx) - 4, int(hx) + 5):
                d = math.hypot(x + 0.5 - hx, y + 0.5 - hy)
                blend(x, y, hole, max(0.0, min(1.0, 3.2 - d)))
    # The comb's teeth under the strip's left end.
    tooth = (119, 190, 255, 255)
    for i in range(15):
        x0 = 24 + i * 7
        for y in range(strip_bottom + 6, strip_bottom + 6 + 30 - i):
            for x in range(x0, x0 + 4):
                blend(x, y, tooth, 1.0)
    rgba = bytes(v for p in pixels for v in p)
    return png(width, height, rgba)


def archive(files):
    """The application archive: the given files and files.list (every entry, itself included; ASCII, CR LF)."""
    names = [name for name, _ in files] + ["files.list"]
    for name in names:
        if not name.isascii():
            sys.exit("make_setup_resources: archive entry names must be ASCII: " + name)
    listing = "".join(name + "\r\n" for name in names).encode("ascii")
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as out:
        for name, path in files:
            with open(path, "rb") as source:
                data = source.read()
            out.writestr(zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0)), data, zipfile.ZIP_DEFLATED)
        out.writestr(zipfile.ZipInfo("files.list", date_time=(2026, 1, 1, 0, 0, 0)), listing, zipfile.ZIP_DEFLATED)
    return buffer.getvalue()


def crlf(text):
    return text.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def c_array(name, data):
    lines = []
    for i in range(0, len(data), 24):
        lines.append("    " + ",".join(str(b) for b in data[i:i + 24]) + ",")
    return "const unsigned char %s[] = {\n%s\n};\n" % (name, "\n".join(lines))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--eula", required=True)
    parser.add_argument("--file", action="append", default=[])
    args = parser.parse_args()
    files = [tuple(item.split("=", 1)) for item in args.file]
    with open(args.eula, "rb") as source:
        eula = crlf(source.read())
    resources = [("AppZip", archive(files)), ("Eula", eula), ("Logo", logo()), ("CloseIcon", close_icon())]
    text = ["// Generated by setup/resources/make_setup_resources.py; do not edit.\n",
            '#include "setup/installer/SetupResources.h"\n\n', "namespace {\n\n"]
    for name, data in resources:
        text.append(c_array("k" + name, data) + "\n")
    text.append("} // namespace\n\nnamespace Setup {\n\nCSetupResources EmbeddedSetupResources() {\n")
    text.append("    CSetupResources resources;\n")
    for name, _ in resources:
        member = name[0].lower() + name[1:]
        text.append("    resources.%s = {k%s, sizeof(k%s)};\n" % (member, name, name))
    text.append("    return resources;\n}\n\n} // namespace Setup\n")
    with open(args.out, "w") as out:
        out.write("".join(text))


if __name__ == "__main__":
    main()
