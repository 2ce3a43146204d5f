#!/usr/bin/env python3
"""Writes the small image fixtures of the bitmap tests (run from this folder)."""
import struct
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, bit_depth, color_type, rows, palette=None, trns=None, interlace=0):
    raw = b"".join(b"\x00" + row for row in rows)
    out = b"\x89PNG\r\n\x1a\n"
    out += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, bit_depth, color_type, 0, 0, interlace))
    if palette is not None:
        out += chunk(b"PLTE", palette)
    if trns is not None:
        out += chunk(b"tRNS", trns)
    out += chunk(b"IDAT", zlib.compress(raw))
    out += chunk(b"IEND", b"")
    return out


def write(name, data):
    with open(name, "wb") as f:
        f.write(data)


# Valid images, one per PNG colour type.
write("grey_1x1.png", png(1, 1, 8, 0, [b"\x80"]))
write("grey_alpha_2x1.png", png(2, 1, 8, 4, [b"\x10\x20\x30\x40"]))
write("rgb_2x2.png", png(2, 2, 8, 2, [b"\xff\x00\x00\x00\xff\x00", b"\x00\x00\xff\xff\xff\xff"]))
write("palette_3x1.png", png(3, 1, 8, 3, [b"\x00\x01\x02"], palette=b"\xff\x00\x00\x00\xff\x00\x00\x00\xff",
                             trns=b"\xff\x80"))
write("rgba16_1x1.png", png(1, 1, 16, 6, [b"\xff\xff\x80\x00\x00\x00\x40\x00"]))

# Malformed files: each must fail cleanly.
good = png(2, 2, 8, 2, [b"\xff\x00\x00\x00\xff\x00", b"\x00\x00\xff\xff\xff\xff"])
write("bad_truncated_header.png", good[:20])
write("bad_truncated_idat.png", good[:50])
write("bad_signature_only.png", good[:8])
write("bad_zero_width.png", png(0, 2, 8, 2, [b"", b""]))
write("bad_huge_dimensions.png", png(100000, 100000, 8, 6, [b"\x00" * 4]))
write("bad_color_type.png", png(1, 1, 8, 5, [b"\x00"]))
write("bad_bit_depth.png", png(1, 1, 7, 0, [b"\x00"]))
write("bad_zlib.png", good[:33] + chunk(b"IDAT", b"\x78\x9c\xff\xff\xff\xff") + chunk(b"IEND", b""))
write("bad_short_idat.png", png(4, 4, 8, 2, [b"\x00" * 12]))
write("bad_palette_missing.png", png(1, 1, 8, 3, [b"\x00"]))
write("bad_chunk_length.png", good[:33] + struct.pack(">I", 0x7FFFFFF0) + b"IDAT" + b"\x00" * 16)
write("bad_text.png", b"this is not an image\n")
write("bad_jpeg_header_only.jpg", b"\xff\xd8\xff\xe0\x00\x10JFIF\x00")
write("bad_gif_header_only.gif", b"GIF89a\x02\x00")
# A PNM header with a number too long for an int (found by fuzzing); PNM is not decoded at all.
write("bad_pnm_overflow.pgm", b"P5\n2 253333333333333332\n\x002 2[254\n\x00F55~\x00@\x80\xff")
# A 25-byte run-length TGA whose header claims 2817 x 8202 pixels (found by fuzzing).
write("bad_tga_claims_too_much.tga", bytes.fromhex("99000200000000000000020201" "0b0a200800" "00ffff00ff0083"))
write("bad_bmp_header.bmp", b"BM" + b"\x00" * 12 + struct.pack("<IiiHH", 40, -5, 0x7FFFFFFF, 1, 99))
# A 23-byte JPEG whose Huffman table counts add up to 4080 (more than the 256 codes a table holds; found
# by fuzzing): only PNG is decoded, so it is refused before any decoder reads it.
write("bad_jpeg_huffman_counts.jpg", b"\xff\xd8\xff\xc4\x00\x13\x00" + b"\xff" * 16)
# A valid PNG whose first IDAT chunk is empty (found by fuzzing): it decodes as rgb_2x2.png does.
write("empty_first_idat_2x2.png", good[:33] + chunk(b"IDAT", b"") + good[33:])
