#!/usr/bin/env python3
"""Packs the installer's application archive from the release layout.

    make_app_archive.py --out app.zip --manifest MANIFEST

MANIFEST has one entry a line, "NAME<TAB>PATH": the entry's name in the archive ("/" between folders) and the
file it is read from. A line "NAME<TAB>@qvp-icon" stands for the project-file icon, and "NAME<TAB>@app-icon:SIZE"
for the program's icon at SIZE x SIZE pixels (the window icon's drawing, resources/icon_window_logo_1.svg), both
drawn here. files.list is
added last: every entry's name, itself included, one a line, ASCII, CR LF. A name that is not printable ASCII,
is absolute, or holds "..", a backslash or an empty part fails the build, as does a name given twice.

Every byte is fixed by the inputs (fixed time stamps, the entries in manifest order), so the archive is the
same on every build of the same files. Executable files keep their execute bits (Unix mode 0755, else 0644).
"""

import argparse
import os
import struct
import sys
import zipfile
import zlib

DATE = (2026, 1, 1, 0, 0, 0)


def fail(message):
    sys.exit("make_app_archive: " + message)


def check_name(name):
    if not name or not all(0x20 < ord(c) < 0x7F for c in name):
        fail("archive entry names must be printable ASCII without blanks: %r" % name)
    parts = name.split("/")
    if name.startswith("/") or "\\" in name or any(p in ("", ".", "..") for p in parts):
        fail("archive entry name is not a plain relative path: %r" % name)


def png(width, height, rgba):
    raw = b"".join(b"\x00" + rgba[y * width * 4:(y + 1) * width * 4] for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def qvp_icon():
    """48 x 48: a sheet with a folded corner and a strip of punched holes, the project file's icon."""
    size = 48
    out = bytearray()
    holes = [(16, 20), (22, 26), (28, 20), (34, 30), (16, 34), (28, 38)]
    for y in range(size):
        for x in range(size):
            px, py = x + 0.5, y + 0.5
            color = (0, 0, 0, 0)
            inside = 8 <= px <= 40 and 4 <= py <= 44 and not (px > 30 and py < 4 + (px - 30))
            if inside:
                color = (228, 220, 196, 255)
                if px > 30 and py < 14 and py >= 4 + (px - 30) - 1.0:
                    color = (190, 182, 160, 255)
                if 11 <= px <= 37 and 17 <= py <= 41:
                    color = (119, 190, 255, 255)
                for hx, hy in holes:
                    if (px - hx) ** 2 + (py - hy) ** 2 <= 6.5:
                        color = (40, 44, 56, 255)
            out += bytes(color)
    return png(size, size, bytes(out))


def app_icon(size):
    """The window icon's drawing (a 16-unit square): a cyan rounded square, three dark lines with a white dot
    on each, sampled 4 x 4 times a pixel."""
    unit = size / 16.0
    samples = [(i + 0.5) / 4.0 for i in range(4)]
    cyan, dark, white = (0x00, 0xCC, 0xFF), (0x1D, 0x24, 0x2D), (0xFF, 0xFF, 0xFF)
    dots = [(5.5, 8.0), (10.0, 11.0), (8.0, 5.0)]

    def colour_at(u, v):
        # Outside the rounded square (0.5 .. 15.5, corners of 3.5): nothing.
        cx = min(max(u, 4.0), 12.0)
        cy = min(max(v, 4.0), 12.0)
        if not (0.5 <= u <= 15.5 and 0.5 <= v <= 15.5) or (u - cx) ** 2 + (v - cy) ** 2 > 3.5 ** 2:
            return None
        for dx, dy in dots:
            if (u - dx) ** 2 + (v - dy) ** 2 <= 1.6 ** 2:
                return white
        if 3.0 <= u <= 13.0 and any(top <= v <= top + 1.0 for top in (4.5, 7.5, 10.5)):
            return dark
        return cyan

    out = bytearray()
    for y in range(size):
        for x in range(size):
            total = [0, 0, 0]
            covered = 0
            for sy in samples:
                for sx in samples:
                    colour = colour_at((x + sx) / unit, (y + sy) / unit)
                    if colour is not None:
                        covered += 1
                        for i in range(3):
                            total[i] += colour[i]
            if covered == 0:
                out += bytes((0, 0, 0, 0))
            else:
                out += bytes([total[i] // covered for i in range(3)] + [covered * 255 // 16])
    return png(size, size, bytes(out))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--manifest", required=True)
    args = parser.parse_args()

    entries = []
    with open(args.manifest, encoding="utf-8") as manifest:
        for line in manifest:
            line = line.rstrip("\n")
            if not line.strip():
                continue
            name, _, path = line.partition("\t")
            if not path:
                fail("manifest line without a path: %r" % line)
            entries.append((name, path))
    names = [name for name, _ in entries] + ["files.list"]
    for name in names:
        check_name(name)
    if len(set(names)) != len(names):
        fail("an archive entry is named twice")

    listing = "".join(name + "\r\n" for name in names).encode("ascii")
    temporary = args.out + ".tmp"
    with zipfile.ZipFile(temporary, "w", zipfile.ZIP_DEFLATED) as out:
        for name, path in entries:
            if path == "@qvp-icon":
                data, mode = qvp_icon(), 0o644
            elif path.startswith("@app-icon:"):
                data, mode = app_icon(int(path[len("@app-icon:"):])), 0o644
            else:
                with open(path, "rb") as source:
                    data = source.read()
                mode = 0o755 if os.stat(path).st_mode & 0o111 else 0o644
            info = zipfile.ZipInfo(name, date_time=DATE)
            info.create_system = 3
            info.external_attr = (0o100000 | mode) << 16
            out.writestr(info, data, zipfile.ZIP_DEFLATED, compresslevel=6)
        info = zipfile.ZipInfo("files.list", date_time=DATE)
        info.create_system = 3
        info.external_attr = (0o100000 | 0o644) << 16
        out.writestr(info, listing, zipfile.ZIP_DEFLATED)
    os.replace(temporary, args.out)


if __name__ == "__main__":
    main()
