#!/usr/bin/env python3
"""The Python package's speed, measured (never a test):

1. Three minutes of each tune rendered into an array by Tune.render against
   quavette-render writing the same three minutes (-m -t 3:00 -o /dev/null):
   wall time, the two runs of each round back to back in alternating order,
   the median of the rounds per tune, and the ratio.
2. Eight tunes rendered on one thread one after the other against eight
   threads at once (a concurrent.futures pool), each tune SECONDS long,
   into a new array per render and into arrays made beforehand (which
   leaves out the kernel's first touch of fresh memory): the median of the
   rounds, and the speed-up; and, for comparison, quavette-render's own
   threads (-j 1 against -j 8) on the same tunes.

    PYTHONPATH=build/python bench/python_speed.py build/tools/quavette-render TUNE... [-r ROUNDS] [-s SECONDS]

The thread measurements take the first eight tunes given (repeated when fewer).
"""

import argparse
import concurrent.futures
import os
import shutil
import statistics
import subprocess
import tempfile
import time

import quavette


def timed(work):
    start = time.perf_counter()
    work()
    return time.perf_counter() - start


def render_tool(tool, path):
    subprocess.run([tool, "-m", "-t", "3:00", "-o", os.devnull, path], check=True, capture_output=True)


def render_array(path):
    samples = quavette.Tune(path).render(180)
    assert len(samples) == 180 * quavette.SAMPLE_RATE


def three_minutes(tool, paths, rounds):
    ratios = []
    print("3:00 of each tune: quavette-render -m -o /dev/null against Tune.render into an array "
          "(median of %d rounds)" % rounds)
    for path in paths:
        tool_times, array_times = [], []
        for r in range(rounds):
            pair = [("tool", lambda: render_tool(tool, path)), ("array", lambda: render_array(path))]
            for name, work in (pair if r % 2 == 0 else pair[::-1]):
                (tool_times if name == "tool" else array_times).append(timed(work))
        t, a = statistics.median(tool_times), statistics.median(array_times)
        ratios.append(a / t)
        print("  %-44s quavette-render %6.3f s   Tune.render %6.3f s   ratio %.3f"
              % (os.path.basename(path)[:44], t, a, a / t))
    print("  median ratio Tune.render / quavette-render: %.3f" % statistics.median(ratios))


def threads(paths, rounds, seconds):
    tunes = (paths * 8)[:8]
    count = int(seconds * quavette.SAMPLE_RATE)
    try:
        import numpy
        outs = [numpy.zeros(count, numpy.int16) for _ in tunes]
    except ImportError:
        import array
        outs = [array.array("h", [0]) * count for _ in tunes]

    def fresh(i):
        return len(quavette.Tune(tunes[i]).render(seconds))

    def reused(i):
        return len(quavette.Tune(tunes[i]).render(out=outs[i]))

    for name, one in (("a new array per render", fresh), ("into arrays made beforehand", reused)):
        serial, parallel = [], []
        with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
            for r in range(rounds):
                jobs = [("serial", lambda: [one(i) for i in range(8)]),
                        ("parallel", lambda: list(pool.map(one, range(8))))]
                for job, work in (jobs if r % 2 == 0 else jobs[::-1]):
                    (serial if job == "serial" else parallel).append(timed(work))
        s, p = statistics.median(serial), statistics.median(parallel)
        print("8 tunes of %g s each, %s, %d cores (load %.1f): one thread %.3f s, eight threads %.3f s: "
              "%.2f times as fast (median of %d rounds)"
              % (seconds, name, os.cpu_count(), os.getloadavg()[0], s, p, s / p, rounds))


def native_threads(tool, paths, rounds, seconds, work):
    # The renderer's own threads on the same eight tunes, for what the
    # machine gives eight engines at once.
    tunes = (paths * 8)[:8]
    times = {1: [], 8: []}
    for r in range(rounds):
        for jobs in ((1, 8) if r % 2 == 0 else (8, 1)):
            folder = os.path.join(work, "j%d-%d" % (jobs, r))
            # One output per tune: copies of one tune get names of their own.
            links = []
            for i, path in enumerate(tunes):
                link = os.path.join(work, "t%d-%d-%d.sid" % (jobs, r, i))
                os.symlink(os.path.abspath(path), link)
                links.append(link)
            times[jobs].append(timed(lambda: subprocess.run(
                [tool, "-m", "-t", str(seconds), "-j", str(jobs), "-d", folder] + links, check=True,
                capture_output=True)))
            shutil.rmtree(folder)
    one, eight = statistics.median(times[1]), statistics.median(times[8])
    print("the same with quavette-render -j 1 and -j 8 (load %.1f): %.3f s and %.3f s: %.2f times as fast"
          % (os.getloadavg()[0], one, eight, one / eight))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("tool")
    parser.add_argument("tunes", nargs="+")
    parser.add_argument("-r", "--rounds", type=int, default=5)
    parser.add_argument("-s", "--seconds", type=float, default=600)
    options = parser.parse_args()
    print("quavette %s, library %s, numpy %s" % (quavette.__version__, quavette.LIBRARY_PATH, quavette.uses_numpy))
    three_minutes(options.tool, options.tunes, options.rounds)
    threads(options.tunes, options.rounds, options.seconds)
    with tempfile.TemporaryDirectory() as work:
        native_threads(options.tool, options.tunes, options.rounds, options.seconds, work)


if __name__ == "__main__":
    main()
