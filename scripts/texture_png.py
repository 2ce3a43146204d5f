"""The PNG writer of the texture scripts (make-logo-textures.py, make-welcome-textures.py): 8-bit RGBA with
straight alpha, rows unfiltered, zlib level 9, and the sampler that averages SAMPLES x SAMPLES points per
pixel. Python standard library only, so the output is the same on every machine.
"""

import struct
import zlib

SAMPLES = 4


def sample_image(width, height, pixel):
    """pixel(x, y) -> (r, g, b, a) floats 0..1 for a sample point; each pixel averages SAMPLES^2 points,
    its colour weighted by their alpha. Rows of (r, g, b, a) floats."""
    image = []
    n = SAMPLES * SAMPLES
    for y in range(height):
        row = []
        for x in range(width):
            r = g = b = a = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    pr, pg, pb, pa = pixel(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES)
                    r += pr * pa
                    g += pg * pa
                    b += pb * pa
                    a += pa
            if a > 0.0:
                r, g, b = r / a, g / a, b / a
            row.append((r, g, b, a / n))
        image.append(row)
    return image


def write_png(path, width, height, rgba):
    """rgba: rows of (r, g, b, a) floats 0..1, straight (not premultiplied) alpha."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for r, g, b, a in rgba[y]:
            rows += bytes(int(round(max(0.0, min(1.0, c)) * 255)) for c in (r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


def write_sampled_png(path, width, height, pixel):
    """The image of pixel(x, y), sampled as sample_image does, written to path."""
    write_png(path, width, height, sample_image(width, height, pixel))
