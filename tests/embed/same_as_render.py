#!/usr/bin/env python3
"""Runs the README's C example and quavette-render on the same tune and
song, and requires the example's raw mono samples to be the left and right
channels of the renderer's WAV file, sample for sample. Also requires the
example to refuse a song out of range and a file that is no tune."""
import os
import struct
import subprocess
import sys


def main():
    example, renderer, tune, scratch = sys.argv[1:5]
    os.makedirs(scratch, exist_ok=True)
    failures = []
    for song, seconds in ((1, 3), (2, 2)):
        raw = subprocess.run([example, tune, str(song), str(seconds)],
                             check=True, stdout=subprocess.PIPE).stdout
        wav_path = os.path.join(scratch, "song%d.wav" % song)
        # The example plays on the library's defaults: the simple machine, the plain chip.
        subprocess.run([renderer, "--machine", "simple", "--chip", "plain", "-s", str(song), "-t", str(seconds),
                        "-o", wav_path, tune],
                       check=True, stderr=subprocess.DEVNULL)
        with open(wav_path, "rb") as f:
            frames = f.read()[44:]
        count = seconds * 44100
        mono = struct.unpack("<%dh" % count, raw) if len(raw) == 2 * count else ()
        stereo = struct.unpack("<%dh" % (2 * count), frames) if len(frames) == 4 * count else ()
        if not mono or not stereo:
            failures.append("song %d: %d raw bytes, %d WAV data bytes for %d samples"
                            % (song, len(raw), len(frames), count))
        elif list(mono) != list(stereo[0::2]) or list(mono) != list(stereo[1::2]):
            first = next(i for i in range(count)
                         if mono[i] != stereo[2 * i] or mono[i] != stereo[2 * i + 1])
            failures.append("song %d differs from sample %d on" % (song, first))
        elif not any(mono):
            failures.append("song %d is silent" % song)

    not_a_tune = os.path.join(scratch, "short.sid")
    with open(not_a_tune, "wb") as f:
        f.write(b"PSID" + bytes(0x70))
    for args, what in (([tune, "9"], "song 9 of a tune of 3"), ([not_a_tune], "a short file")):
        run = subprocess.run([example] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if run.returncode != 1 or run.stdout:
            failures.append("%s: exit %d with %d bytes out" % (what, run.returncode, len(run.stdout)))

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
