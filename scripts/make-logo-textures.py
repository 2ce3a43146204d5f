#!/usr/bin/env python3
"""Writes the logo's textures into resources/: texture_logo_mark.png, the mark (a cylinder disc
with pins, as on a music box), texture_logo_strip.png, a punched paper strip beside it, and
texture_logo_light.png, the soft white light behind the logo on the about card (tinted when drawn). Drawn with
the Python standard library only, 4 x 4 samples per pixel, so the output is the same on every machine.

Run it again after changing a drawing:  python3 scripts/make-logo-textures.py
"""

import math
import os
import struct
import sys
import zlib

RESOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
SAMPLES = 4


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a) floats 0..1 for a sample point; each pixel averages SAMPLES^2 points."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            r = g = b = a = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    pr, pg, pb, pa = pixel(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES)
                    r += pr * pa
                    g += pg * pa
                    b += pb * pa
                    a += pa
            n = SAMPLES * SAMPLES
            if a > 0.0:
                r, g, b = r / a, g / a, b / a
            rows += bytes(int(round(max(0.0, min(1.0, c)) * 255)) for c in (r, g, b, a / n))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


CYAN = (0.0, 0.8, 1.0, 1.0)
WHITE = (1.0, 1.0, 1.0, 1.0)
PAPER = (0.93, 0.91, 0.86, 1.0)
CLEAR = (0.0, 0.0, 0.0, 0.0)


def mark(x, y):
    # A 144-pixel disc: a cyan ring around a white hub, with eight pins around the rim.
    cx = cy = 72.0
    d = math.hypot(x - cx, y - cy)
    for i in range(8):
        angle = i * math.pi / 4 + math.pi / 8
        px, py = cx + 59 * math.cos(angle), cy + 59 * math.sin(angle)
        if math.hypot(x - px, y - py) < 6.5:
            return WHITE
    if 40 <= d <= 53:
        return CYAN
    if d <= 18:
        return WHITE
    if d <= 53 and abs((x - cx) - (y - cy)) < 4.5:
        return CYAN
    return CLEAR


def strip(x, y):
    # A 96 x 48 paper strip with punched holes in three rows: short enough that, drawn diagonally from the
    # mark's centre, it stays inside the launch and about panels.
    if not (2 <= x <= 94 and 6 <= y <= 42):
        return CLEAR
    holes = [(16, 15), (34, 24), (52, 33), (70, 15), (86, 24)]
    for hx, hy in holes:
        if math.hypot(x - hx, y - hy) < 4.5:
            return CLEAR
    if 7 <= y <= 8.5 or 39.5 <= y <= 41:
        return CYAN
    return PAPER


def light(x, y):
    # 525 x 170, the about card's inner size: a soft glow around the logo's place on the left, fading out
    # well before the edges.
    d = math.hypot((x - 95.0) / 1.6, y - 95.0)
    a = max(0.0, 1.0 - d / 110.0)
    return (1.0, 1.0, 1.0, a * a)


def main():
    write_png(os.path.join(RESOURCES, "texture_logo_mark.png"), 144, 144, mark)
    write_png(os.path.join(RESOURCES, "texture_logo_strip.png"), 96, 48, strip)
    write_png(os.path.join(RESOURCES, "texture_logo_light.png"), 525, 170, light)
    return 0


if __name__ == "__main__":
    sys.exit(main())
