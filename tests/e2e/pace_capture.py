#!/usr/bin/env python3
"""Appends what ALSA plays to a file at the pace of a real device.

Usage (as the file plugin's pipe): pace_capture.py BYTES_PER_SECOND FILE

The null device behind the file plugin takes samples as fast as they come,
so Wine's wave-out device would run several times faster than real time.
Reading the pipe no faster than the given rate makes the device's position
advance as on a sound card, which is what the player's refill is built for.
"""
import fcntl
import os
import sys
import time

F_SETPIPE_SZ = 1031


def main():
    rate = int(sys.argv[1])
    try:
        # A small pipe keeps what is written close behind what was played.
        fcntl.fcntl(0, F_SETPIPE_SZ, 4096)
    except OSError:
        pass
    start = time.monotonic()
    total = 0
    with open(sys.argv[2], "ab", buffering=0) as out:
        while True:
            data = os.read(0, 4096)
            if not data:
                return 0
            out.write(data)
            total += len(data)
            ahead = total / rate - (time.monotonic() - start)
            if ahead > 0:
                time.sleep(ahead)


if __name__ == "__main__":
    sys.exit(main())
