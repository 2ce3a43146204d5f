#!/usr/bin/env python3
"""The images that the widget library carries inside itself: sixteen SVG icons (the .svg files beside this
script, written by hand) and the window shadow (window_shadow.png, drawn by this script).

    python3 resources/embedded/gui/make_gui_resources.py             draws window_shadow.png
    python3 resources/embedded/gui/make_gui_resources.py --data OUT  writes the library's data file

The build runs the second form: OUT (EmbeddedResourceData.cpp in the build tree) holds every file as a
declaration "static const unsigned char buffer[N] = {...};" of sixteen "0x%02X" bytes a line, the same text
that SEmbeddedResources::MakeEmbeddedResourceBin writes for a file, each inside a namespace of its own.
Only the Python standard library is used, so the output is the same on every machine.
"""

import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# The shadow: a 36 x 36 white soft spot. Alpha from the centre outward along the middle rows and columns;
# pixels 17 and 18 of a middle row are the centre, pixels 0 and 35 its ends.
SHADOW_SIZE = 36
SHADOW_PROFILE = [251, 249, 245, 237, 226, 209, 188, 162, 133, 103, 75, 50, 32, 18, 9, 5, 2, 1]
# The PNG is padded with a tEXt chunk to this many bytes.
SHADOW_FILE_SIZE = 15303

# The files in the order of SEmbeddedResources' members: file name, symbol in the data file.
FILES = [
    ("window_shadow.png", "WindowShadow"),
    ("window_default_icon.svg", "WindowDefaultIcon"),
    ("window_minimize.svg", "WindowMinimizeIcon"),
    ("window_maximize.svg", "WindowMaximizeIcon"),
    ("window_restore.svg", "WindowRestoreIcon"),
    ("window_close.svg", "WindowCloseIcon"),
    ("down_arrow.svg", "DownArrowIcon"),
    ("checkbox_background.svg", "CheckBoxBackgroundIcon"),
    ("checkbox_border.svg", "CheckBoxBorderIcon"),
    ("checkbox_foreground.svg", "CheckBoxForegroundIcon"),
    ("radiobox_icon.svg", "RadioBoxIcon"),
    ("radiobox_border.svg", "RadioBoxBorderIcon"),
    ("radiobox_checked.svg", "RadioBoxCheckedIcon"),
    ("submenu.svg", "SubmenuIcon"),
    ("up-button.svg", "UpButtonIcon"),
    ("down-button.svg", "DownButtonIcon"),
    ("icon_badge.svg", "BadgeIcon"),
]


def profile_at(distance):
    """Alpha at a distance (in pixels) from the centre; the profile's step i lies at distance i + 0.5,
    linear in between, falling to 0 one step past its end."""
    steps = SHADOW_PROFILE + [0]
    position = distance - 0.5
    if position <= 0.0:
        return float(steps[0])
    index = int(position)
    if index >= len(steps) - 1:
        return 0.0
    t = position - index
    return steps[index] * (1.0 - t) + steps[index + 1] * t


def shadow_alpha(x, y):
    # Distances from the centre of the image to the pixel centre: exactly i + 0.5 on the middle rows and
    # columns, so those read back the profile; elsewhere the spot falls off radially.
    centre = SHADOW_SIZE / 2.0
    dx = abs(x + 0.5 - centre)
    dy = abs(y + 0.5 - centre)
    return int(round(profile_at((dx * dx + dy * dy) ** 0.5)))


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def shadow_png():
    rows = bytearray()
    for y in range(SHADOW_SIZE):
        rows.append(0)  # filter: none
        for x in range(SHADOW_SIZE):
            rows += bytes((255, 255, 255, shadow_alpha(x, y)))
    header = struct.pack(">IIBBBBB", SHADOW_SIZE, SHADOW_SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA, not interlaced
    body = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    end = chunk(b"IEND", b"")
    comment = b"Comment\0Quavertonwick window shadow"
    padding = SHADOW_FILE_SIZE - (len(body) + len(end) + 12 + len(comment))
    if padding < 0:
        raise SystemExit("the shadow PNG does not fit in %d bytes" % SHADOW_FILE_SIZE)
    result = body + chunk(b"tEXt", comment + b" " * padding) + end
    assert len(result) == SHADOW_FILE_SIZE
    return result


def byte_array(data):
    """The declaration that SEmbeddedResources::MakeEmbeddedResourceBin writes for these bytes."""
    text = "static const unsigned char buffer[%d] = {\n    " % len(data)
    for i, b in enumerate(data):
        text += "0x%02X" % b
        if i + 1 < len(data):
            text += ","
            if (i + 1) % 16 == 0:
                text += "\n    "
    return text + "\n};"


def write_data(output):
    blocks = []
    table = []
    for file_name, symbol in FILES:
        with open(os.path.join(HERE, file_name), "rb") as f:
            data = f.read()
        if file_name.endswith(".png") and len(data) != SHADOW_FILE_SIZE:
            raise SystemExit("%s has %d bytes, not %d" % (file_name, len(data), SHADOW_FILE_SIZE))
        space = symbol + "Bytes"
        blocks.append("namespace %s {\n%s\n} // namespace %s" % (space, byte_array(data), space))
        table.append("    {%s::buffer, sizeof(%s::buffer)}," % (space, space))
    text = "\n".join([
        "// Generated by resources/embedded/gui/make_gui_resources.py from the files beside it; do not edit.",
        '#include "orvgui/resource/EmbeddedResourceData.h"',
        "",
        "namespace Orv::EmbeddedResourceData {",
        "",
        "\n\n".join(blocks),
        "",
        "const File Files[FileCount] = {",
        "\n".join(table),
        "};",
        "",
        "} // namespace Orv::EmbeddedResourceData",
        "",
    ])
    # Written beside the target and renamed, so an interrupted build never leaves half a file.
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    temporary = output + ".tmp"
    with open(temporary, "w", newline="\n") as f:
        f.write(text)
    os.replace(temporary, output)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--data":
        write_data(sys.argv[2])
    elif len(sys.argv) == 1:
        with open(os.path.join(HERE, "window_shadow.png"), "wb") as f:
            f.write(shadow_png())
        print("window_shadow.png: %dx%d, %d bytes" % (SHADOW_SIZE, SHADOW_SIZE, SHADOW_FILE_SIZE))
    else:
        raise SystemExit("usage: make_gui_resources.py            draws window_shadow.png beside this script\n"
                         "       make_gui_resources.py --data OUT  writes the library's data file")


if __name__ == "__main__":
    main()
