#!/usr/bin/env python3
"""Writes the welcome panel's textures into resources/:

- texture_init_bk_light.png: the soft light rising from the horizon behind the field, white with alpha (the panel
  tints it blue and lays it over the scene at 40 % opacity); its upper part is clear;
- texture_grass.png: a tuft of grass blades, 800 x 100 (the 400:50 shape the field draws it in), with alpha;
- texture_light.png: one soft round glow, white with alpha (each light tints it).

Drawn with the Python standard library only, 4 x 4 samples per pixel and a fixed random seed, so the output is
the same on every machine. Run it again after changing a drawing:  python3 scripts/make-welcome-textures.py
"""

import math
import os
import random
import sys

from texture_png import SAMPLES, write_png, write_sampled_png

RESOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")


def horizon_light(x, y):
    # 512 x 288: an ellipse of light centred below the bottom edge, fading to nothing above the middle.
    dx = (x - 256.0) / 420.0
    dy = (y - 330.0) / 250.0
    d = math.hypot(dx, dy)
    a = max(0.0, 1.0 - d)
    return (1.0, 1.0, 1.0, a * a * (3.0 - 2.0 * a))


def glow(x, y):
    # 128 x 128: a bright core in a wide halo, clear at the border.
    d = math.hypot(x - 64.0, y - 64.0) / 64.0
    if d >= 1.0:
        return (1.0, 1.0, 1.0, 0.0)
    halo = (1.0 - d) ** 2
    core = math.exp(-(d / 0.18) ** 2)
    return (1.0, 1.0, 1.0, min(1.0, 0.55 * halo + core))


GRASS_WIDTH = 800
GRASS_HEIGHT = 100


def grass():
    """Blades from the bottom edge, drawn back to front over a clear image; premultiplied while drawing."""
    rng = random.Random(20261213)
    acc = [[[0.0, 0.0, 0.0, 0.0] for _ in range(GRASS_WIDTH)] for _ in range(GRASS_HEIGHT)]
    blades = []
    for _ in range(150):
        base = rng.uniform(20.0, GRASS_WIDTH - 20.0)
        height = rng.uniform(0.35, 0.97) * GRASS_HEIGHT
        half_width = rng.uniform(1.6, 4.2)
        lean = rng.uniform(-28.0, 28.0)
        shade = rng.uniform(0.0, 1.0)
        blades.append((height, base, half_width, lean, shade))
    # Short blades last: they stand in front.
    blades.sort(key=lambda blade: -blade[0])
    bottom = float(GRASS_HEIGHT)
    for height, base, half_width, lean, shade in blades:
        root = (0.05 + 0.04 * shade, 0.16 + 0.06 * shade, 0.17 + 0.05 * shade)
        tip = (0.20 + 0.15 * shade, 0.48 + 0.20 * shade, 0.45 + 0.15 * shade)
        left = int(max(0, math.floor(min(base, base + lean) - half_width - 1)))
        right = int(min(GRASS_WIDTH - 1, math.ceil(max(base, base + lean) + half_width + 1)))
        top = int(max(0, math.floor(bottom - height - 1)))
        for py in range(top, GRASS_HEIGHT):
            for px in range(left, right + 1):
                covered = 0
                for sy in range(SAMPLES):
                    t = (bottom - (py + (sy + 0.5) / SAMPLES)) / height
                    if t < 0.0 or t > 1.0:
                        continue
                    centre = base + lean * t * t
                    reach = half_width * (1.0 - t)
                    for sx in range(SAMPLES):
                        if abs(px + (sx + 0.5) / SAMPLES - centre) < reach:
                            covered += 1
                if covered == 0:
                    continue
                a = covered / (SAMPLES * SAMPLES)
                t = min(1.0, max(0.0, (bottom - py - 0.5) / height))
                colour = [root[i] + (tip[i] - root[i]) * t for i in range(3)]
                cell = acc[py][px]
                for i in range(3):
                    cell[i] = colour[i] * a + cell[i] * (1.0 - a)
                cell[3] = a + cell[3] * (1.0 - a)
    image = []
    for py in range(GRASS_HEIGHT):
        # The lowest rows fade out, so that the tuft has no hard bottom edge.
        fade = min(1.0, (GRASS_HEIGHT - py - 0.5) / 8.0)
        row = []
        for r, g, b, a in acc[py]:
            if a > 0.0:
                row.append((r / a, g / a, b / a, a * fade))
            else:
                row.append((0.0, 0.0, 0.0, 0.0))
        image.append(row)
    return image


def main():
    write_sampled_png(os.path.join(RESOURCES, "texture_init_bk_light.png"), 512, 288, horizon_light)
    write_png(os.path.join(RESOURCES, "texture_grass.png"), GRASS_WIDTH, GRASS_HEIGHT, grass())
    write_sampled_png(os.path.join(RESOURCES, "texture_light.png"), 128, 128, glow)
    return 0


if __name__ == "__main__":
    sys.exit(main())
