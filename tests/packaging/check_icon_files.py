#!/usr/bin/env python3
"""Checks the checked-in icon files that the build and the install rules take as they are.

  check_icon_files.py ICONS_DIR

Exits 0 when every check holds; otherwise prints each failed check and exits 1.
"""
import os
import struct
import sys
import xml.etree.ElementTree as ElementTree

from checks import check, png_header, report

WINDOW_ICON_SIDE = 32
HICOLOR_SIZES = [16, 24, 32, 48, 64, 128, 256]


def read(icons_dir, name):
    path = os.path.join(icons_dir, name)
    if not check(os.path.isfile(path), f"{name} is missing"):
        return None
    with open(path, "rb") as source:
        return source.read()


def check_window_icon(icons_dir):
    pixels = read(icons_dir, "window-icon.rgba")
    if pixels is None:
        return
    want = WINDOW_ICON_SIDE * WINDOW_ICON_SIDE * 4
    if not check(len(pixels) == want, f"window-icon.rgba has {len(pixels)} bytes, want {want}"):
        return
    alphas = pixels[3::4]
    check(any(alphas), "window-icon.rgba is fully transparent")


def check_hicolor_images(icons_dir):
    for size in HICOLOR_SIZES:
        name = f"{size}x{size}.png"
        image = read(icons_dir, name)
        if image is None:
            continue
        header = png_header(image)
        if not check(header is not None, f"{name} is not a PNG image"):
            continue
        width, height, depth, colour = header
        check((width, height) == (size, size), f"{name} is {width}x{height}")
        check((depth, colour) == (8, 6), f"{name} has depth {depth} colour type {colour}, want 8-bit RGBA (6)")


def check_scalable_image(icons_dir):
    source = read(icons_dir, "icon.svg")
    if source is None:
        return
    try:
        root = ElementTree.fromstring(source)
    except ElementTree.ParseError as error:
        check(False, f"icon.svg is not well-formed XML: {error}")
        return
    check(root.tag == "{http://www.w3.org/2000/svg}svg", f"icon.svg has root <{root.tag}>, want an SVG document")
    check(root.get("width") == root.get("height"), "icon.svg is not square")


def check_icon_set(icons_dir):
    icon_set = read(icons_dir, "icon.icns")
    if icon_set is None:
        return
    check(icon_set[:4] == b"icns" and struct.unpack_from(">I", icon_set, 4)[0] == len(icon_set),
          "icon.icns does not start with an icns header giving its own length")


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    icons_dir = argv[1]
    check_window_icon(icons_dir)
    check_hicolor_images(icons_dir)
    check_scalable_image(icons_dir)
    check_icon_set(icons_dir)
    return report(f"icon files in {icons_dir}")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
