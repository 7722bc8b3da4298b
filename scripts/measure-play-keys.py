#!/usr/bin/env python3
"""Measures how soon quavette-play's keys are heard: for each key that
changes the sound, the time from the player reading it to handing the first
frames of the new sound to ALSA, how much sound is queued in the device
ahead of them then, and the time the terminal took to deliver the key.
Prints the figures; fails only when it cannot run.

    scripts/measure-play-keys.py [--build build] [--rounds N] [FILE.sid ...]

Without files it plays the built-in tune and, when ../shared/corpus is
there, a few real tunes. The player runs in a tmux pane of a private
server, its sound written to a file by ALSA's file device (in a private
HOME removed at the end), with bench/play_key_timing.c preloaded to time
the keys it reads and the frames it writes. That device always has room,
as a sound card has room for what the player writes (it writes only into
free periods), so the player renders far ahead of real time here and the
figures are those of a loop that is never idle: the worst case.
"""
import argparse
import glob
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "python"))
import wine_harness  # noqa: E402  (its ALSA capture set-up serves native programs too)

# Each key and the seconds to wait after it, so that its sound has begun
# before the next. The song runs far ahead of real time here, so the seek
# back follows a restart closely: it then starts some 20 s into the song.
KEYS = [("Right", 0.4), ("Left", 0.4), (".", 0.4), ("Enter", 0.05), (",", 0.4), ("n", 0.4), ("p", 0.4)]


def default_tunes(build):
    tunes = [os.path.join(build, "tune", "quavette_tune.sid")]
    corpus = os.path.join(ROOT, "..", "shared", "corpus", "tunes")
    tunes += sorted(glob.glob(os.path.join(corpus, "*", "*.sid")))[:3]
    return [t for t in tunes if os.path.exists(t)]


def parse_log(path):
    events = []
    with open(path) as f:
        for line in f:
            words = line.split()
            events.append((words[0], int(words[1]), [int(w) for w in words[2:]]))
    return events


def key_timings(events):
    """For each key read: (when, read to the first frames written after the
    drop it caused, frames queued then), or None for a key that dropped
    nothing (a song change past the last song)."""
    keys = [i for i, (kind, _, _) in enumerate(events) if kind == "key"]
    timings = []
    for n, i in enumerate(keys):
        end = keys[n + 1] if n + 1 < len(keys) else len(events)
        window = events[i + 1:end]
        drops = [at for kind, at, _ in window if kind == "drop"]
        writes = [(at, rest[1]) for kind, at, rest in window if kind == "write" and drops and at > drops[0]]
        read_at = events[i][1]
        timings.append((read_at, (writes[0][0] - read_at) / 1e6, writes[0][1]) if writes else (read_at, None, None))
    return timings


def measure(args, work):
    home = wine_harness.write_asoundrc(os.path.join(work, "home"), wine_harness.capture_rc(
        os.path.join(work, "audio.raw")))
    log = os.path.join(work, "timing.log")
    shim = os.path.join(args.build, "bench", "libquavette_play_key_timing.so")
    tmux = ["tmux", "-S", os.path.join(work, "tmux")]
    player = [os.path.join(args.build, "tools", "quavette-play"), "-t", "0"] + args.tunes
    subprocess.run(tmux + ["new-session", "-d", "-x", "100", "-y", "30", "env", "HOME=" + home,
                           "LD_PRELOAD=" + shim, "QUAVETTE_KEY_TIMING=" + log] + player, check=True)
    sent = []
    try:
        time.sleep(1.0)
        for _ in range(args.rounds):
            for key, gap in KEYS:
                sent.append((key, time.monotonic_ns()))
                subprocess.run(tmux + ["send-keys", key], check=True)
                time.sleep(gap)
        subprocess.run(tmux + ["send-keys", "q"], check=True)
        time.sleep(0.5)
    finally:
        subprocess.run(tmux + ["kill-server"], capture_output=True)
    return sent, parse_log(log)


def report(sent, events):
    timings = key_timings(events)[:-1]  # the last key read is the q that ends the run
    if len(timings) != len(sent):
        print("the player read %d keys of the %d sent" % (len(timings), len(sent)))
        return
    figures = {key: [] for key, _ in KEYS}
    delivered, queued = [], []
    for (key, sent_at), (read_at, handed, ahead) in zip(sent, timings):
        delivered.append((read_at - sent_at) / 1e6)
        if handed is not None:
            figures[key].append(handed)
            queued.append(ahead)
    print("key      read -> new sound handed to ALSA, ms: median  max  (of %d rounds)" % (len(sent) // len(KEYS)))
    for key, _ in KEYS:
        if figures[key]:
            print("%-8s %8.3f %8.3f" % (key, statistics.median(figures[key]), max(figures[key])))
        else:
            print("%-8s not done before the next key" % key)
    print("frames queued in the device ahead of the new sound: at most %d" % max(queued))
    print("tmux send-keys -> key read by the player, ms: median %.2f, max %.2f"
          % (statistics.median(delivered), max(delivered)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("tunes", nargs="*")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    args.tunes = args.tunes or default_tunes(args.build)
    if len(args.tunes) < 2:
        args.tunes = args.tunes * 2   # n and p need a second file
    subprocess.run(["cmake", "--build", args.build, "--target", "quavette-play",
                    "quavette_play_key_timing"], check=True, stdout=subprocess.DEVNULL)
    print("tunes: " + ", ".join(os.path.basename(t) for t in args.tunes))
    with tempfile.TemporaryDirectory(prefix="quavette-keys.") as work:
        report(*measure(args, work))
    return 0


if __name__ == "__main__":
    sys.exit(main())
