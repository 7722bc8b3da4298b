#!/usr/bin/env python3
"""How far the accurate chip's output moves from stepping every cycle when it
steps 2, 4 or 8 cycles at once, on bright patches, and what each costs.

    bench/sid_model_steps.py BUILD_DIR

Builds quavette_sid_model_steps_{1,2,4,8} in BUILD_DIR (ninja), runs each,
and prints per patch the difference from the one-cycle render in dB below
the signal: the aliasing and timing error the larger steps add.
"""
import array
import math
import os
import subprocess
import sys
import tempfile

STEPS = (1, 2, 4, 8)


def read(path):
    a = array.array("h")
    with open(path, "rb") as f:
        a.frombytes(f.read())
    return a


def main():
    build = sys.argv[1]
    subprocess.run(["ninja", "-C", build] + [f"bench/quavette_sid_model_steps_{s}" for s in STEPS],
                   check=True, stdout=subprocess.DEVNULL)
    with tempfile.TemporaryDirectory() as tmp:
        renders = {}
        for s in STEPS:
            out = os.path.join(tmp, str(s))
            os.mkdir(out)
            timing = subprocess.run([os.path.join(build, "bench", f"quavette_sid_model_steps_{s}"), out],
                                    check=True, capture_output=True, text=True).stdout.strip()
            print(timing)
            renders[s] = {name[:-4]: read(os.path.join(out, name)) for name in sorted(os.listdir(out))}
        skip = 4410  # the first 0.1 s: the output stage settling
        print(f"{'patch':16}" + "".join(f"{'step ' + str(s):>10}" for s in STEPS[1:]))
        for patch, reference in renders[1].items():
            power = sum(x * x for x in reference[skip:]) or 1
            row = f"{patch:16}"
            for s in STEPS[1:]:
                other = renders[s][patch]
                error = sum((a - b) ** 2 for a, b in zip(reference[skip:], other[skip:]))
                row += f"{10 * math.log10(max(error, 1) / power):>9.1f} "
            print(row + " dB")


if __name__ == "__main__":
    main()
