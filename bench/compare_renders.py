#!/usr/bin/env python3
"""Whole renders of real tunes, two renderers pairwise: the user CPU time of
`RENDERER -t SECONDS -o /dev/null TUNE`, the two runs of each round back to
back (the order alternating) so that both see the same machine load, and the
median of the rounds per tune.

    bench/compare_renders.py OLD_RENDERER NEW_RENDERER [-t 300] [-r 7] TUNE.sid...
"""
import argparse
import os
import resource
import statistics
import subprocess


def user_seconds(renderer, seconds, tune):
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime
    subprocess.run([renderer, "-t", str(seconds), "-o", "/dev/null", tune],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime - before


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("tunes", nargs="+")
    parser.add_argument("-t", "--seconds", type=int, default=300)
    parser.add_argument("-r", "--rounds", type=int, default=7)
    args = parser.parse_args()
    print(f"{'tune':44} {'old s':>7} {'new s':>7} {'new/old':>8}")
    ratios = []
    for tune in args.tunes:
        times = {"old": [], "new": []}
        for r in range(args.rounds):
            order = ("old", "new") if r % 2 == 0 else ("new", "old")
            for which in order:
                times[which].append(user_seconds(getattr(args, which), args.seconds, tune))
        old, new = statistics.median(times["old"]), statistics.median(times["new"])
        ratios.append(new / old)
        print(f"{os.path.basename(tune)[:44]:44} {old:7.3f} {new:7.3f} {new / old:8.3f}")
    print(f"{'median ratio':44} {'':7} {'':7} {statistics.median(ratios):8.3f}")


if __name__ == "__main__":
    main()
