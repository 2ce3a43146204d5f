#!/usr/bin/env python3
"""Writes the start panel's icons into resources/: icon_new_project.svg (a sheet with a folded corner and a
plus), icon_open_project.svg (an open folder) and icon_badge.svg (the small red dot that marks what the user
has not tried yet). The two tile icons are white, so that the icon colour of the theme tints them; the badge
keeps its red. Only the Python standard library is used; the output is the same on every machine.

Run it again after changing a drawing:  python3 scripts/make-start-panel-icons.py
"""

import os

RESOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")


def svg(size, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
            f'viewBox="0 0 {size} {size}">\n{body}</svg>\n')


def new_project():
    # A sheet 28 x 36 with its top-right corner folded, and a plus in a disc at the lower right; the sheet's
    # edges stop short of the disc.
    sheet = ('  <path fill="none" stroke="#ffffff" stroke-width="2.5" stroke-linejoin="round" '
             'd="M36 24 V14 L26 4 H8 V40 H22"/>\n'
             '  <path fill="none" stroke="#ffffff" stroke-width="2.5" stroke-linejoin="round" d="M26 4 V14 H36"/>\n')
    # The plus is cut out of the ring's disc (even-odd), so it shows whatever colour the icon is drawn in.
    plus = ('  <path fill="#ffffff" fill-rule="evenodd" d="M25 36 A9 9 0 1 0 43 36 A9 9 0 1 0 25 36 Z '
            'M32.8 30.5 H35.2 V34.8 H39.5 V37.2 H35.2 V41.5 H32.8 V37.2 H28.5 V34.8 H32.8 Z"/>\n')
    return svg(46, sheet + plus)


def open_project():
    # A folder: the back with its tab, and the front flap tilted open.
    back = ('  <path fill="none" stroke="#ffffff" stroke-width="2.5" stroke-linejoin="round" '
            'd="M5 38 V9 H17 L21 13 H37 V19"/>\n')
    front = ('  <path fill="#ffffff" fill-opacity="0.35" stroke="#ffffff" stroke-width="2.5" '
             'stroke-linejoin="round" d="M5 38 L11 19 H42 L36 38 Z"/>\n')
    return svg(46, back + front)


def badge():
    return svg(8, '  <circle cx="4" cy="4" r="4" fill="#ff5252"/>\n')


def main():
    for name, text in (("icon_new_project.svg", new_project()), ("icon_open_project.svg", open_project()),
                       ("icon_badge.svg", badge())):
        with open(os.path.join(RESOURCES, name), "w", encoding="utf-8", newline="\n") as out:
            out.write(text)


if __name__ == "__main__":
    main()
