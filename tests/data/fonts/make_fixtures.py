#!/usr/bin/env python3
"""Writes the small TrueType fixtures of the font and glyph tests (run from this folder).

tiny.ttf ("Orv Tiny", 1000 units per em): "A" a square, "B" a box 16 em wide and 32 em tall (larger than a
1024-pixel glyph page from 32 pixels up), "C" a triangle. noname.ttf: the same glyphs without a name table.
"""
import struct


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def simple_glyph(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    out = struct.pack(">hhhhh", 1, min(xs), min(ys), max(xs), max(ys))
    out += struct.pack(">H", len(points) - 1)  # end point of the one contour
    out += struct.pack(">H", 0)  # no instructions
    out += bytes([0x01] * len(points))  # on-curve, 16-bit deltas
    prev = 0
    for x in xs:
        out += struct.pack(">h", x - prev)
        prev = x
    prev = 0
    for y in ys:
        out += struct.pack(">h", y - prev)
        prev = y
    return out + b"\0" * (len(out) % 2)


def cmap(mapping):
    chars = sorted(mapping)
    segments = [(c, c, (mapping[c] - c) & 0xFFFF) for c in chars] + [(0xFFFF, 0xFFFF, 1)]
    count = len(segments)
    search = 2
    selector = 0
    while search * 2 <= count * 2:
        search *= 2
        selector += 1
    sub = struct.pack(">HHHHHHH", 4, 16 + 8 * count, 0, count * 2, search, selector, count * 2 - search)
    sub += b"".join(struct.pack(">H", s[1]) for s in segments) + b"\0\0"
    sub += b"".join(struct.pack(">H", s[0]) for s in segments)
    sub += b"".join(struct.pack(">H", s[2]) for s in segments)
    sub += b"\0\0" * count
    return struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub


def name_table(family):
    text = family.encode("utf-16-be")
    records = [(3, 1, 0x409, 1, text), (3, 1, 0x409, 2, "Regular".encode("utf-16-be"))]
    strings = b""
    out = struct.pack(">HHH", 0, len(records), 6 + 12 * len(records))
    for platform, encoding, language, name_id, value in records:
        out += struct.pack(">HHHHHH", platform, encoding, language, name_id, len(value), len(strings))
        strings += value
    return out + strings


def font(with_name):
    glyphs = [
        b"",  # .notdef: empty
        simple_glyph([(100, 0), (100, 500), (600, 500), (600, 0)]),
        simple_glyph([(0, -16000), (0, 16000), (16000, 16000), (16000, -16000)]),
        simple_glyph([(50, 0), (350, 700), (650, 0)]),
    ]
    advances = [500, 700, 16000, 700]
    glyf = b""
    loca = b""
    for g in glyphs:
        loca += struct.pack(">H", len(glyf) // 2)
        glyf += g
    loca += struct.pack(">H", len(glyf) // 2)
    head = struct.pack(">IIIIHHQQhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B, 1000, 0, 0,
                       0, -16000, 16000, 16000, 0, 8, 2, 0, 0)
    hhea = struct.pack(">IhhhHhhhhhh4hhH", 0x00010000, 800, -200, 0, max(advances), 0, 0, 16000, 1, 0, 0,
                       0, 0, 0, 0, 0, len(glyphs))
    maxp = struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, len(glyphs), 4, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0)
    hmtx = b"".join(struct.pack(">Hh", a, 0) for a in advances)
    post = struct.pack(">IIhhIIIII", 0x00030000, 0, -100, 50, 0, 0, 0, 0, 0)
    tables = {
        b"cmap": cmap({0x41: 1, 0x42: 2, 0x43: 3}),
        b"glyf": glyf,
        b"head": head,
        b"hhea": hhea,
        b"hmtx": hmtx,
        b"loca": loca,
        b"maxp": maxp,
        b"post": post,
    }
    if with_name:
        tables[b"name"] = name_table("Orv Tiny")
    tags = sorted(tables)
    count = len(tags)
    search = 1
    selector = 0
    while search * 2 <= count:
        search *= 2
        selector += 1
    out = struct.pack(">IHHHH", 0x00010000, count, search * 16, selector, count * 16 - search * 16)
    offset = 12 + 16 * count
    body = b""
    for tag in tags:
        data = tables[tag]
        out += struct.pack(">4sIII", tag, checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    return out + body


def write(name, data):
    with open(name, "wb") as f:
        f.write(data)


write("tiny.ttf", font(True))
write("noname.ttf", font(False))
