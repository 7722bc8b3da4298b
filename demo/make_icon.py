#!/usr/bin/env python3
"""Writes the demo's window icon: one 16 x 16 image, 16 colours, 4 bits per
pixel, stored as a 296-byte device-independent bitmap (header, colour
table, colour pixels, transparency mask) inside a one-entry .ico file.

Usage: make_icon.py OUTPUT.ico
"""
import struct
import sys

# The sixteen colours of the C64, in its own order (blue, green, red, 0).
PALETTE = [
    0x000000, 0xFFFFFF, 0x883932, 0x67B6BD, 0x8B3F96, 0x55A049, 0x40318D, 0xBFCE72,
    0x8B5429, 0x574200, 0xB86962, 0x505050, 0x787878, 0x94E089, 0x7869C4, 0x9F9F9F,
]

# A quaver, white with a light blue shade, on a blue rounded tile.
# '.' is transparent; hex digits index PALETTE.
PICTURE = [
    "..666666666666..",
    ".66666666666666.",
    "6666666116666666",
    "6666666111666666",
    "6666666161166666",
    "6666666166116666",
    "6666666166611666",
    "6666666166661666",
    "6666666166616666",
    "6666666166666666",
    "66666e1166666666",
    "6666111166666666",
    "666e111166666666",
    "6666e11e66666666",
    ".66666666666666.",
    "..666666666666..",
]

WIDTH = HEIGHT = 16


def dib():
    assert len(PICTURE) == HEIGHT and all(len(row) == WIDTH for row in PICTURE)
    # Height counts the colour image and the mask together, as icons do.
    header = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    colours = b"".join(struct.pack("<I", c) for c in PALETTE)
    pixels = bytearray()
    mask = bytearray()
    for row in reversed(PICTURE):  # bottom-up, as bitmaps are stored
        indices = [0 if ch == "." else int(ch, 16) for ch in row]
        for i in range(0, WIDTH, 2):
            pixels.append(indices[i] << 4 | indices[i + 1])
        bits = 0
        for ch in row:
            bits = bits << 1 | (1 if ch == "." else 0)
        mask += struct.pack(">H", bits) + b"\0\0"  # rows pad to 32 bits
    image = header + colours + bytes(pixels) + bytes(mask)
    assert len(image) == 296
    return image


def main():
    image = dib()
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", WIDTH, HEIGHT, 16, 0, 1, 4, len(image), 6 + 16)
    with open(sys.argv[1], "wb") as out:
        out.write(directory + entry + image)


if __name__ == "__main__":
    main()
