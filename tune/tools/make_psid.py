#!/usr/bin/env python3
"""Wraps the assembled tune in a PSID version 2 header.

The assembler's output starts with the load address, low byte first, and
that is exactly the data block a PSID image carries after its header; the
header's own load-address field stays 0. The driver starts with two jumps,
so init is the load address and play the load address + 3.

Usage: make_psid.py TUNE.prg OUTPUT.sid SONGS NAME AUTHOR COPYRIGHT
"""

import sys

VERSION = 2
DATA_OFFSET = 0x7C
TEXT_FIELD = 32


def word_be(value):
    return bytes(((value >> 8) & 0xFF, value & 0xFF))


def text_field(text):
    data = text.encode("ascii")
    if len(data) >= TEXT_FIELD:
        sys.exit("make_psid.py: %r does not fit in %d bytes with its zero" % (text, TEXT_FIELD))
    return data + bytes(TEXT_FIELD - len(data))


def main():
    if len(sys.argv) != 7:
        sys.exit("usage: make_psid.py TUNE.prg OUTPUT.sid SONGS NAME AUTHOR COPYRIGHT")
    prg_path, sid_path, songs, name, author, copyright_text = sys.argv[1:]
    with open(prg_path, "rb") as f:
        prg = f.read()
    if len(prg) < 8:
        sys.exit("make_psid.py: %s is too short to hold the driver" % prg_path)
    load = prg[0] | (prg[1] << 8)
    if load + len(prg) - 2 > 0x10000:
        sys.exit("make_psid.py: the tune runs past $FFFF")
    header = bytearray()
    header += b"PSID"
    header += word_be(VERSION)
    header += word_be(DATA_OFFSET)
    header += word_be(0)            # load address: taken from the data block
    header += word_be(load)         # init: the driver's first jump
    header += word_be(load + 3)     # play: its second
    header += word_be(int(songs))
    header += word_be(1)            # start song
    header += bytes(4)              # speed: every song on the 50 Hz frame
    header += text_field(name)
    header += text_field(author)
    header += text_field(copyright_text)
    header += word_be(0)            # flags
    header += bytes((0, 0))         # start page, page length
    header += word_be(0)            # reserved
    assert len(header) == DATA_OFFSET
    with open(sid_path, "wb") as f:
        f.write(bytes(header) + prg)


if __name__ == "__main__":
    main()
