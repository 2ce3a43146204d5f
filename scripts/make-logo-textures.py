#!/usr/bin/env python3
"""Writes the logo's textures into resources/: texture_logo_mark.png, the mark (a cylinder disc
with pins, as on a music box), texture_logo_strip.png, a punched paper strip beside it, and
texture_logo_light.png, the soft white light behind the logo on the about card (tinted when drawn). Drawn with
the Python standard library only, 4 x 4 samples per pixel, so the output is the same on every machine.

Run it again after changing a drawing:  python3 scripts/make-logo-textures.py
"""

import math
import os
import sys

from texture_png import write_sampled_png

RESOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")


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
    write_sampled_png(os.path.join(RESOURCES, "texture_logo_mark.png"), 144, 144, mark)
    write_sampled_png(os.path.join(RESOURCES, "texture_logo_strip.png"), 96, 48, strip)
    write_sampled_png(os.path.join(RESOURCES, "texture_logo_light.png"), 525, 170, light)
    return 0


if __name__ == "__main__":
    sys.exit(main())
