#!/usr/bin/env python3
"""Writes the textures of the stylised piano roll into resources/ (the soft light, texture_light.png, comes from
make-welcome-textures.py):

- texture_timeline.png: the play line, a vertical strip brightest in its middle column, white with alpha;
- texture_note_glow.png: the ring that widens from a struck pizzicato note, white with alpha;
- texture_particle.png: the small soft sprite of the play line's particles, white with alpha.

Each view tints them. Drawn with the Python standard library only, 4 x 4 samples per pixel, so the output is the
same on every machine. Run it again after changing a drawing:  python3 scripts/make-piano-roll-textures.py
"""

import math
import os
import sys

from texture_png import write_sampled_png

RESOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")


def timeline(x, y):
    # 8 x 64: a gaussian across the width, the same down the whole height (it is stretched to the content).
    d = (x - 4.0) / 4.0
    return (1.0, 1.0, 1.0, math.exp(-(d / 0.45) ** 2))


def note_glow(x, y):
    # 128 x 128: a soft ring at 0.8 of the radius, clear inside and at the border.
    d = math.hypot(x - 64.0, y - 64.0) / 64.0
    ring = math.exp(-((d - 0.8) / 0.12) ** 2)
    return (1.0, 1.0, 1.0, ring if d < 1.0 else 0.0)


def particle(x, y):
    # 32 x 32: a bright dot fading to nothing at the border.
    d = math.hypot(x - 16.0, y - 16.0) / 16.0
    if d >= 1.0:
        return (1.0, 1.0, 1.0, 0.0)
    return (1.0, 1.0, 1.0, (1.0 - d) ** 2)


def main():
    write_sampled_png(os.path.join(RESOURCES, "texture_timeline.png"), 8, 64, timeline)
    write_sampled_png(os.path.join(RESOURCES, "texture_note_glow.png"), 128, 128, note_glow)
    write_sampled_png(os.path.join(RESOURCES, "texture_particle.png"), 32, 32, particle)
    return 0


if __name__ == "__main__":
    sys.exit(main())
