#!/usr/bin/env python3
"""Draws the four pictures that the engine library carries inside itself and writes them as PNG files
beside this script. The build then runs it with --data OUTPUT, which draws nothing: it writes the library's
data file (EmbedResData.cpp, in the build tree) from those PNG files, each scrambled by the library's 43-byte
key (byte i XOR key[i % 43]); the engine unscrambles and decodes them at run time.

Run it again after changing a drawing:  python3 resources/embedded/make_images.py
Only the Python standard library is used, so the output is the same on every machine.

Each PNG is padded with a tEXt "Comment" chunk to the exact stored size of its slot.
"""

import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# The scrambling key. It only keeps the bundled pictures from being plain files inside the library; it is
# not a secret.
KEY = bytes([
    0x51, 0x75, 0x61, 0x76, 0x3E, 0x9C, 0x27, 0xD4, 0x6B, 0x13, 0xA8, 0x5F, 0xE2, 0x0D, 0x94, 0x38,
    0xC7, 0x71, 0x2A, 0xB9, 0x46, 0xF0, 0x1E, 0x8D, 0x63, 0xDA, 0x05, 0x7C, 0xB2, 0x49, 0xE6, 0x1F,
    0x90, 0x3B, 0xCE, 0x67, 0x24, 0xAD, 0x58, 0xF3, 0x0A, 0x81, 0x6E,
])
assert len(KEY) == 43

# Stored sizes of the four slots, in bytes.
SIZES = {
    "strip_logo": 46739,
    "panel": 26346,
    "panel_high_dpi": 35557,
    "logo": 41580,
}


# ----------------------------------------------------------------------------------------------------------
# A small anti-aliased painter: shapes are signed distance functions, coverage is 0.5 - distance (pixels).

class Canvas:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]  # premultiplied RGBA 0..1

    def blend(self, x, y, color, coverage):
        a = color[3] * coverage
        if a <= 0.0:
            return
        p = self.pixels[y * self.width + x]
        k = 1.0 - a
        p[0] = color[0] * a + p[0] * k
        p[1] = color[1] * a + p[1] * k
        p[2] = color[2] * a + p[2] * k
        p[3] = a + p[3] * k

    def fill(self, distance, box, color):
        """Paints every pixel of box (x0, y0, x1, y1) with the colour (a function of x, y or a tuple)."""
        x0, y0, x1, y1 = box
        x0 = max(0, int(math.floor(x0)) - 1)
        y0 = max(0, int(math.floor(y0)) - 1)
        x1 = min(self.width, int(math.ceil(x1)) + 2)
        y1 = min(self.height, int(math.ceil(y1)) + 2)
        fixed = not callable(color)
        for y in range(y0, y1):
            cy = y + 0.5
            for x in range(x0, x1):
                cx = x + 0.5
                cover = 0.5 - distance(cx, cy)
                if cover <= 0.0:
                    continue
                if cover > 1.0:
                    cover = 1.0
                self.blend(x, y, color if fixed else color(cx, cy), cover)

    def rgba_bytes(self):
        out = bytearray()
        for p in self.pixels:
            a = p[3]
            if a <= 0.0:
                out += b"\0\0\0\0"
                continue
            out += bytes(int(min(255.0, max(0.0, c / a * 255.0 + 0.5))) for c in p[:3])
            out.append(int(min(255.0, a * 255.0 + 0.5)))
        return bytes(out)


def circle(cx, cy, r):
    return (lambda x, y: math.hypot(x - cx, y - cy) - r), (cx - r, cy - r, cx + r, cy + r)


def ring(cx, cy, r, width):
    return (lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2), (
        cx - r - width, cy - r - width, cx + r + width, cy + r + width)


def ellipse(cx, cy, rx, ry, angle_degrees):
    c = math.cos(math.radians(angle_degrees))
    s = math.sin(math.radians(angle_degrees))
    m = min(rx, ry)

    def d(x, y):
        dx, dy = x - cx, y - cy
        u = (dx * c + dy * s) / rx
        v = (-dx * s + dy * c) / ry
        return (math.hypot(u, v) - 1.0) * m

    r = max(rx, ry)
    return d, (cx - r, cy - r, cx + r, cy + r)


def rounded_rect(x0, y0, x1, y1, radius):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius

    def d(x, y):
        qx = abs(x - cx) - hx
        qy = abs(y - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - radius

    return d, (x0, y0, x1, y1)


def capsule(ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy or 1e-9

    def d(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - width / 2

    w = width / 2
    return d, (min(ax, bx) - w, min(ay, by) - w, max(ax, bx) + w, max(ay, by) + w)


def curve(points, width, steps=24):
    """A thick quadratic Bezier through three control points, as a chain of capsules."""
    (ax, ay), (bx, by), (cx, cy) = points
    chain = []
    for i in range(steps + 1):
        t = i / steps
        u = 1 - t
        chain.append((u * u * ax + 2 * u * t * bx + t * t * cx, u * u * ay + 2 * u * t * by + t * t * cy))
    segments = [capsule(p[0], p[1], q[0], q[1], width) for p, q in zip(chain, chain[1:])]

    def d(x, y):
        return min(seg[0](x, y) for seg in segments)

    xs = [p[0] for p in chain]
    ys = [p[1] for p in chain]
    w = width / 2
    return d, (min(xs) - w, min(ys) - w, max(xs) + w, max(ys) + w)


def union(*shapes):
    def d(x, y):
        return min(s[0](x, y) for s in shapes)

    return d, (min(s[1][0] for s in shapes), min(s[1][1] for s in shapes),
               max(s[1][2] for s in shapes), max(s[1][3] for s in shapes))


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(4))


def hex_color(text, alpha=1.0):
    text = text.lstrip("#")
    return (int(text[0:2], 16) / 255, int(text[2:4], 16) / 255, int(text[4:6], 16) / 255, alpha)


def quaver(canvas, x, y, scale, color, angle=-22.0):
    """An eighth note whose head centre is at (x, y); scale 1 gives a head 76 pixels wide."""
    head = ellipse(x, y, 38 * scale, 26 * scale, angle)
    stem_x = x + 33 * scale
    stem_top = y - 150 * scale
    stem = capsule(stem_x, y - 6 * scale, stem_x, stem_top, 9 * scale)
    flag = curve([(stem_x, stem_top), (stem_x + 10 * scale, stem_top + 55 * scale),
                  (stem_x + 52 * scale, stem_top + 85 * scale)], 13 * scale)
    flag_tail = curve([(stem_x + 52 * scale, stem_top + 85 * scale), (stem_x + 66 * scale, stem_top + 105 * scale),
                       (stem_x + 50 * scale, stem_top + 130 * scale)], 9 * scale)
    shape = union(head, stem, flag, flag_tail)
    canvas.fill(shape[0], shape[1], color)


def punched_strip(canvas, x0, y0, x1, y1, holes, paper, hole_color, line_color, lines):
    """A band of music-box paper strip with staff lines and punched holes at (fraction x, line index)."""
    band = rounded_rect(x0, y0, x1, y1, 4)
    canvas.fill(band[0], band[1], paper)
    pitch = (y1 - y0) / (lines + 1)
    for i in range(1, lines + 1):
        line = capsule(x0 + 6, y0 + i * pitch, x1 - 6, y0 + i * pitch, 1.2)
        canvas.fill(line[0], line[1], line_color)
    radius = pitch * 0.42
    for fx, index in holes:
        hole = circle(x0 + fx * (x1 - x0), y0 + (index + 1) * pitch, radius)
        canvas.fill(hole[0], hole[1], hole_color)


HOLES = [(0.06, 4), (0.13, 2), (0.21, 5), (0.27, 3), (0.34, 0), (0.41, 4), (0.47, 6), (0.55, 2), (0.62, 1),
         (0.68, 5), (0.74, 3), (0.81, 0), (0.87, 4), (0.94, 2)]


# ----------------------------------------------------------------------------------------------------------
# The four pictures.

def draw_strip_logo():
    """The mark repeated faintly along every paper strip: dark artwork on a transparent ground (the strip
    draws it white-tinted at opacity 0.18, so only its shape and alpha show)."""
    c = Canvas(640, 200)
    ink = hex_color("1c1c1c")
    quaver(c, 70, 160, 0.95, ink)
    # A strip running out of the note, its holes playing a short phrase.
    x0, x1 = 170, 628
    for i in range(5):
        y = 46 + i * 26
        line = capsule(x0, y, x1, y, 3.0)
        c.fill(line[0], line[1], ink)
    phrase = [(0.04, 4), (0.13, 3), (0.22, 2), (0.31, 3), (0.40, 4), (0.49, 4), (0.58, 4), (0.70, 3), (0.79, 3),
              (0.88, 3), (0.97, 4)]
    for fx, index in phrase:
        note = circle(x0 + fx * (x1 - x0 - 12), 46 + index * 26 - 13, 10)
        c.fill(note[0], note[1], ink)
    edge = union(capsule(x0, 24, x1, 24, 4.0), capsule(x0, 176, x1, 176, 4.0))
    c.fill(edge[0], edge[1], ink)
    return c


def draw_logo():
    """The about and splash picture: a wide banner (the about card shows it at 0.45 of its size, about 288
    by 45 units above its text rows) with the note, a music-box comb over its pinned cylinder, and a
    punched paper strip."""
    w, h = 640, 100
    c = Canvas(w, h)
    top, bottom = hex_color("1d2b53"), hex_color("127a86")
    card = rounded_rect(3, 3, w - 3, h - 3, 16)
    c.fill(card[0], card[1], lambda x, y: mix(top, bottom, (y - 3) / (h - 6) * 0.5 + x / w * 0.5))
    glow = circle(70, 50, 70)
    c.fill(glow[0], glow[1], lambda x, y: (1, 1, 1, 0.12 * max(0.0, 1 - math.hypot(x - 70, y - 50) / 70)))
    quaver(c, 52, 76, 0.42, (1.0, 1.0, 1.0, 0.96))
    # The comb teeth and pinned cylinder of a music-box movement.
    for i in range(7):
        tooth = rounded_rect(150 + i * 22, 22, 150 + i * 22 + 13, 44 + i * 3, 4)
        c.fill(tooth[0], tooth[1], (0.94, 0.83, 0.49, 0.92))
    comb = rounded_rect(144, 12, 305, 26, 5)
    c.fill(comb[0], comb[1], (0.98, 0.90, 0.60, 1.0))
    cylinder = rounded_rect(144, 70, 305, 88, 9)
    c.fill(cylinder[0], cylinder[1], lambda x, y: mix(hex_color("c8ccd2"), hex_color("6f7782"), (y - 70) / 18))
    for i in range(13):
        pin = circle(152 + i * 11.8, 76 + (i * 7 % 3) * 3, 1.6)
        c.fill(pin[0], pin[1], hex_color("2b2f35"))
    punched_strip(c, 325, 14, w - 18, 86, HOLES, hex_color("f6efd9"), hex_color("1d2b53"),
                  hex_color("9aa3b5", 0.8), 7)
    return c


def draw_panel(scale):
    """The follow card's background in the MIDI editing panel: a soft gradient with a faint strip."""
    w, h = int(300 * scale), int(200 * scale)
    c = Canvas(w, h)
    left, right = hex_color("f3f6fb"), hex_color("dde8f5")
    ground = rounded_rect(0, 0, w, h, 0.01)
    c.fill(ground[0], ground[1], lambda x, y: mix(left, right, x / w * 0.7 + y / h * 0.3))
    for i in range(6):
        y = h * (0.30 + i * 0.08)
        line = capsule(12 * scale, y, w - 12 * scale, y, 1.0 * scale)
        c.fill(line[0], line[1], hex_color("8aa0c0", 0.35))
    for fx, index in HOLES:
        dot = circle(w * (0.05 + fx * 0.9), h * (0.30 + (index % 6) * 0.08), 5.5 * scale)
        c.fill(dot[0], dot[1], hex_color("4c6a96", 0.30))
    quaver(c, w * 0.80, h * 0.80, 0.42 * scale, hex_color("4c6a96", 0.22))
    frame = rounded_rect(3 * scale, 3 * scale, w - 3 * scale, h - 3 * scale, 10 * scale)
    c.fill(lambda x, y: abs(frame[0](x, y)) - 0.8 * scale, (0, 0, w, h), hex_color("8aa0c0", 0.55))
    return c


# ----------------------------------------------------------------------------------------------------------
# PNG writing: 8-bit RGBA, the best of the five row filters per row, padded to an exact size.

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filtered_rows(width, height, rgba):
    stride = width * 4
    previous = bytes(stride)
    out = bytearray()
    for y in range(height):
        row = rgba[y * stride:(y + 1) * stride]
        candidates = []
        for kind in range(5):
            f = bytearray(stride)
            for i in range(stride):
                left = row[i - 4] if i >= 4 else 0
                up = previous[i]
                upper_left = previous[i - 4] if i >= 4 else 0
                predictor = (0, left, up, (left + up) // 2, paeth(left, up, upper_left))[kind]
                f[i] = (row[i] - predictor) & 0xFF
            candidates.append((sum(v if v < 128 else 256 - v for v in f), kind, f))
        _, kind, best = min(candidates, key=lambda c: (c[0], c[1]))
        out.append(kind)
        out += best
        previous = row
    return bytes(out)


def png(canvas, target_size):
    header = struct.pack(">IIBBBBB", canvas.width, canvas.height, 8, 6, 0, 0, 0)
    data = zlib.compress(filtered_rows(canvas.width, canvas.height, canvas.rgba_bytes()), 9)
    body = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data)
    end = chunk(b"IEND", b"")
    comment = b"Comment\0Quavertonwick"
    padding = target_size - (len(body) + len(end) + 12 + len(comment))
    if padding < 0:
        raise SystemExit("picture of %d bytes does not fit its slot of %d" % (len(body) + len(end), target_size))
    result = body + chunk(b"tEXt", comment + b" " * padding) + end
    assert len(result) == target_size
    return result


# ----------------------------------------------------------------------------------------------------------

def c_array(name, data):
    scrambled = bytes(b ^ KEY[i % len(KEY)] for i, b in enumerate(data))
    lines = ["const unsigned char %s[%d] = {" % (name, len(data))]
    for i in range(0, len(scrambled), 24):
        lines.append("    " + ",".join(str(b) for b in scrambled[i:i + 24]) + ",")
    lines.append("};")
    return "\n".join(lines)


# The pictures in the order of the data file: file name, array name, drawing.
PICTURES = [
    ("strip_logo", "StripLogo", draw_strip_logo),
    ("logo", "Logo", draw_logo),
    ("panel", "Panel", lambda: draw_panel(1.0)),
    ("panel_high_dpi", "PanelHighDpi", lambda: draw_panel(2.0)),
]


def draw_pictures():
    for file_name, _, draw in PICTURES:
        canvas = draw()
        data = png(canvas, SIZES[file_name])
        with open(os.path.join(HERE, file_name + ".png"), "wb") as f:
            f.write(data)
        print("%s.png: %dx%d, %d bytes" % (file_name, canvas.width, canvas.height, len(data)))


def write_data(output):
    arrays = []
    for file_name, symbol, _ in PICTURES:
        with open(os.path.join(HERE, file_name + ".png"), "rb") as f:
            data = f.read()
        if len(data) != SIZES[file_name]:
            raise SystemExit("%s.png has %d bytes, its slot %d" % (file_name, len(data), SIZES[file_name]))
        arrays.append(c_array(symbol, data))

    key_lines = ",\n".join("    " + ",".join("0x%02X" % b for b in KEY[i:i + 16]) for i in range(0, len(KEY), 16))
    text = "\n".join([
        "// Generated by resources/embedded/make_images.py from the pictures drawn there; do not edit.",
        "// Each array is a PNG file with byte i XOR Key[i % KeySize].",
        '#include "qvkeditor/resource/EmbedResData.h"',
        "",
        "namespace Qvk::EmbedResData {",
        "",
        "const unsigned char Key[KeySize] = {",
        key_lines + ",",
        "};",
        "",
        "\n\n".join(arrays),
        "",
        "} // namespace Qvk::EmbedResData",
        "",
    ])
    # Written beside the target and renamed, so an interrupted build never leaves half a file.
    folder = os.path.dirname(os.path.abspath(output))
    os.makedirs(folder, exist_ok=True)
    temporary = output + ".tmp"
    with open(temporary, "w", newline="\n") as f:
        f.write(text)
    os.replace(temporary, output)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--data":
        write_data(sys.argv[2])
    elif len(sys.argv) == 1:
        draw_pictures()
    else:
        raise SystemExit("usage: make_images.py            draws the PNG files beside this script\n"
                         "       make_images.py --data OUT  writes the library's data file from them")


if __name__ == "__main__":
    main()
