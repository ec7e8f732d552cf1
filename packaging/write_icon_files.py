#!/usr/bin/env python3
"""Packs rendered PNG images into the icon containers that no Debian tool writes as needed.

  write_icon_files.py ico OUT.ico IMAGE.png...   Windows icon file, one PNG stream per entry, in the given order
  write_icon_files.py rgba OUT.rgba IMAGE.png    raw RGBA pixels, rows from the top

Only 8-bit RGBA, non-interlaced PNG input is accepted: that is what rsvg-convert writes, and the Windows
icon entries must carry an alpha channel.
"""
import struct
import sys
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
COLOUR_TYPE_RGBA = 6
BYTES_PER_PIXEL = 4


def read_chunks(data):
    if not data.startswith(PNG_SIGNATURE):
        raise ValueError("not a PNG stream")
    pos = len(PNG_SIGNATURE)
    while pos < len(data):
        (length,) = struct.unpack_from(">I", data, pos)
        kind = data[pos + 4 : pos + 8]
        yield kind, data[pos + 8 : pos + 8 + length]
        pos += 12 + length


def read_rgba_header(data):
    """Returns (width, height) of an 8-bit RGBA PNG, or raises for any other kind."""
    kind, body = next(read_chunks(data))
    if kind != b"IHDR":
        raise ValueError("PNG stream does not start with IHDR")
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
    if depth != 8 or colour != COLOUR_TYPE_RGBA or interlace != 0:
        raise ValueError(f"want 8-bit RGBA non-interlaced, got depth {depth} colour type {colour} interlace {interlace}")
    return width, height


def paeth(left, up, up_left):
    estimate = left + up - up_left
    d_left, d_up, d_up_left = abs(estimate - left), abs(estimate - up), abs(estimate - up_left)
    if d_left <= d_up and d_left <= d_up_left:
        return left
    return up if d_up <= d_up_left else up_left


def decode_rgba(data):
    width, height = read_rgba_header(data)
    packed = zlib.decompress(b"".join(body for kind, body in read_chunks(data) if kind == b"IDAT"))
    stride = width * BYTES_PER_PIXEL
    previous = bytearray(stride)
    pixels = bytearray()
    for row in range(height):
        start = row * (stride + 1)
        filter_type = packed[start]
        line = bytearray(packed[start + 1 : start + 1 + stride])
        for i in range(stride):
            left = line[i - BYTES_PER_PIXEL] if i >= BYTES_PER_PIXEL else 0
            up = previous[i]
            up_left = previous[i - BYTES_PER_PIXEL] if i >= BYTES_PER_PIXEL else 0
            predictor = (0, left, up, (left + up) // 2, paeth(left, up, up_left))[filter_type]
            line[i] = (line[i] + predictor) & 0xFF
        pixels += line
        previous = line
    return bytes(pixels)


def write_ico(out_path, png_paths):
    images = [open(path, "rb").read() for path in png_paths]
    header_size = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = header_size
    for image in images:
        width, height = read_rgba_header(image)
        if width > 256 or height > 256:
            raise ValueError("icon entries are at most 256 pixels")
        # The directory stores 256 as 0: the field is one byte.
        directory += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    with open(out_path, "wb") as out:
        out.write(directory)
        for image in images:
            out.write(image)


def write_rgba(out_path, png_path):
    with open(png_path, "rb") as source:
        pixels = decode_rgba(source.read())
    with open(out_path, "wb") as out:
        out.write(pixels)


def main(argv):
    if len(argv) >= 4 and argv[1] == "ico":
        write_ico(argv[2], argv[3:])
    elif len(argv) == 4 and argv[1] == "rgba":
        write_rgba(argv[2], argv[3])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
