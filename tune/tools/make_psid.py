#!/usr/bin/env python3
"""Wraps the assembled tune in a PSID version 2 header.

The assembler's output starts with the load address, low byte first, and
that is exactly the data block a PSID image carries after its header; the
header's own load-address field stays 0. The driver starts with two jumps,
so init is the load address and play the load address + 3.

Usage: make_psid.py TUNE.prg OUTPUT.sid SONGS NAME AUTHOR COPYRIGHT
"""

import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "python"))
import psid_image  # noqa: E402


def text(value):
    # The tune's texts end with a zero, as every reader expects.
    if len(value.encode("ascii")) >= psid_image.TEXT_FIELD:
        sys.exit("make_psid.py: %r does not fit in %d bytes with its zero"
                 % (value, psid_image.TEXT_FIELD))
    return value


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
    # Version 2, the load address from the data block (the field stays 0),
    # init the driver's first jump and play its second, start song 1, every
    # song on the 50 Hz frame.
    image = psid_image.image(load, prg[2:], init=load, play=load + 3, songs=int(songs),
                             name=text(name), author=text(author),
                             released=text(copyright_text))
    with open(sid_path, "wb") as f:
        f.write(image)


if __name__ == "__main__":
    main()
