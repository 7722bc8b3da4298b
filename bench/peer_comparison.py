#!/usr/bin/env python3
"""How close quavette-render's sound is to a peer player's, and what it costs.

    bench/peer_comparison.py RENDERER [-t SECONDS] [--peer sidplayfp] [--plain] TUNE.sid...

Renders each tune's default song for SECONDS (default 60) with RENDERER
(its defaults: the compatible machine and the header's chip; with --plain,
also --chip plain --machine compatible for comparison) and with the peer,
the sidplayfp console player (`-w`, each tune's own chip model), and
reports per tune, against the peer:

  chroma   the mean correlation of 0.1 s chroma vectors (pitch classes of
           55 Hz-4 kHz), aligned first to the millisecond by the amplitude
           envelopes, then at the best common offset within +-1 s; "same
           music" is 0.9 or more
  drift    how far the best offset moves from the first to the last third,
           in ms per minute (a tempo error shows here)
  level    RMS level difference in dB
  bands    the largest octave-band difference (31.5 Hz-16 kHz, after
           matching loudness) in dB, and the band it is in
  dc       the mean of the render, in sample units
  clip     samples at full scale
  time     user CPU seconds of the render, and the peer's
  self     the chroma of a second run of the peer against its first: the
           peer starts from a random power-on state, and tunes that read
           random values (noise through OSC3, say) differ from run to run,
           so this is as close as the measure can say two renders are

Needs numpy (Debian: python3-numpy); skips the peer when it is missing.
"""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import wave

try:
    import numpy as np
except ImportError:  # a benchmark, not a test: say so and stop
    print("peer_comparison.py needs numpy (apt-get install python3-numpy)")
    sys.exit(0)

RATE = 44100
HOP = 4410
WINDOW = 8192
BANDS = [31.5 * 2 ** k for k in range(10)]  # 31.5 Hz to 16 kHz


def user_time(command):
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime - before


def load(path):
    with wave.open(path) as w:
        channels = w.getnchannels()
        x = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64)
    return x[::channels]


def chroma(x):
    frames = (len(x) - WINDOW) // HOP
    window = np.hanning(WINDOW)
    freqs = np.fft.rfftfreq(WINDOW, 1 / RATE)
    use = (freqs >= 55) & (freqs <= 4000)
    pitch = (np.round(12 * np.log2(freqs[use] / 440.0)).astype(int)) % 12
    out = np.zeros((frames, 12))
    for i in range(frames):
        spectrum = np.abs(np.fft.rfft(x[i * HOP:i * HOP + WINDOW] * window))[use] ** 2
        out[i] = np.bincount(pitch, weights=spectrum, minlength=12)
    out -= out.mean(axis=1, keepdims=True)
    norm = np.linalg.norm(out, axis=1, keepdims=True)
    norm[norm == 0] = 1
    return out / norm


def correlation(a, b, lag):
    if lag >= 0:
        a, b = a[lag:], b[:len(b) - lag]
    else:
        a, b = a[:len(a) + lag], b[-lag:]
    n = min(len(a), len(b))
    if n == 0:
        return 0.0
    rows = (a[:n] * b[:n]).sum(axis=1)
    keep = (np.abs(a[:n]).sum(axis=1) > 0) & (np.abs(b[:n]).sum(axis=1) > 0)
    return float(rows[keep].mean()) if keep.any() else 0.0


def best_lag(a, b, lags=10):
    scores = {lag: correlation(a, b, lag) for lag in range(-lags, lags + 1)}
    lag = max(scores, key=scores.get)
    return lag, scores[lag]


def band_levels(x):
    spectrum = np.zeros(WINDOW // 2 + 1)
    window = np.hanning(WINDOW)
    for i in range(0, len(x) - WINDOW, WINDOW):
        spectrum += np.abs(np.fft.rfft(x[i:i + WINDOW] * window)) ** 2
    freqs = np.fft.rfftfreq(WINDOW, 1 / RATE)
    total = spectrum.sum() or 1
    return [10 * np.log10(spectrum[(freqs >= f / 2 ** 0.5) & (freqs < f * 2 ** 0.5)].sum() / total + 1e-12)
            for f in BANDS]


def fine_offset(ours, peer, most_ms=250):
    """The offset of ours against peer in samples (positive: ours is late),
    from the amplitude envelopes at 1 ms over the first 20 s: the chroma
    frames are 100 ms, and an offset of a part of one blurs fast music."""
    step = RATE // 1000

    def envelope(x):
        e = np.abs(x[:20 * RATE] - np.mean(x[:20 * RATE]))
        e = np.convolve(e, np.ones(step) / step, mode="same")[::step]
        return (e - e.mean()) / (e.std() or 1)

    a, b = envelope(ours), envelope(peer)
    n = min(len(a), len(b))
    a, b = a[:n], b[:n]
    score = lambda lag: float(np.dot(a[max(0, lag):n + min(0, lag)], b[max(0, -lag):n - max(0, lag)]))
    return max(range(-most_ms, most_ms + 1), key=score) * step


def compare(ours, peer):
    shift = fine_offset(ours, peer)
    if shift > 0:
        ours = ours[shift:]
    elif shift < 0:
        ours = np.concatenate([np.zeros(-shift), ours])
    n = min(len(ours), len(peer))
    ours, peer = ours[:n], peer[:n]
    a, b = chroma(ours), chroma(peer)
    lag, score = best_lag(a, b)
    third = len(a) // 3
    first, _ = best_lag(a[:third], b[:third])
    last, _ = best_lag(a[-third:], b[-third:])
    minutes = len(ours) / RATE / 60
    drift = (last - first) * HOP / RATE * 1000 / max(minutes * 2 / 3, 1e-9)
    rms = lambda x: np.sqrt(np.mean((x - x.mean()) ** 2)) or 1
    level = 20 * np.log10(rms(ours) / rms(peer))
    diffs = [p - q for p, q in zip(band_levels(ours), band_levels(peer))]
    worst = max(range(len(diffs)), key=lambda i: abs(diffs[i]))
    return {"chroma": score, "drift": drift, "level": level, "band": diffs[worst], "band_at": BANDS[worst]}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("renderer")
    parser.add_argument("tunes", nargs="+")
    parser.add_argument("-t", "--seconds", type=int, default=60)
    parser.add_argument("--peer", default="sidplayfp")
    parser.add_argument("--plain", action="store_true", help="also the plain chip, for comparison")
    args = parser.parse_args()
    peer = shutil.which(args.peer)
    if not peer:
        print(f"{args.peer} is not installed (Debian: sidplayfp): no peer to compare with")
        return 0
    settings = [("accurate", [])] + ([("plain", ["--chip", "plain", "--machine", "compatible"])] if args.plain else [])
    rows = {name: [] for name, _ in settings}
    with tempfile.TemporaryDirectory() as tmp:
        print(f"{'tune':34} {'sound':9} {'chroma':>6} {'drift':>7} {'level':>6} {'band dB':>12} "
              f"{'dc':>7} {'clip':>5} {'time':>6} {'peer':>6} {'self':>6}")
        for tune in args.tunes:
            name = os.path.basename(tune)[:34]
            peer_wav = os.path.join(tmp, "peer.wav")
            peer_time = user_time([peer, "-q", f"-t{args.seconds}", f"-w{peer_wav}", tune])
            reference = load(peer_wav)
            user_time([peer, "-q", f"-t{args.seconds}", f"-w{peer_wav}", tune])
            again = load(peer_wav)
            n = min(len(again), len(reference))
            itself = compare(again[:n], reference[:n])["chroma"]
            for sound, extra in settings:
                ours_wav = os.path.join(tmp, "ours.wav")
                ours_time = user_time([args.renderer, "-m", "-t", str(args.seconds), "-o", ours_wav] + extra + [tune])
                ours = load(ours_wav)
                n = min(len(ours), len(reference))
                m = compare(ours[:n], reference[:n])
                m.update(dc=float(ours.mean()), clip=int(np.sum(np.abs(ours) >= 32767)), time=ours_time,
                         peer_time=peer_time, itself=itself)
                rows[sound].append(m)
                print(f"{name:34} {sound:9} {m['chroma']:6.3f} {m['drift']:7.1f} {m['level']:6.1f} "
                      f"{m['band']:+6.1f}@{m['band_at']:<5.0f} {m['dc']:7.0f} {m['clip']:5d} "
                      f"{m['time']:6.2f} {m['peer_time']:6.2f} {m['itself']:6.3f}", flush=True)
    for sound, ms in rows.items():
        if not ms:
            continue
        same = sum(1 for m in ms if m["chroma"] >= 0.9 and abs(m["drift"]) <= 50)
        # Against what the peer gives against itself: within 0.05 of it.
        near = sum(1 for m in ms if m["chroma"] >= min(0.9, m["itself"] - 0.05) and abs(m["drift"]) <= 50)
        print(f"\n{sound}: same music {same}/{len(ms)} ({near}/{len(ms)} within 0.05 of the peer against itself); "
              f"median chroma {statistics.median(m['chroma'] for m in ms):.3f} "
              f"(the peer against itself {statistics.median(m['itself'] for m in ms):.3f}), "
              f"median |drift| {statistics.median(abs(m['drift']) for m in ms):.1f} ms/min, "
              f"median level {statistics.median(m['level'] for m in ms):+.1f} dB, "
              f"median worst band {statistics.median(abs(m['band']) for m in ms):.1f} dB, "
              f"largest |dc| {max(abs(m['dc']) for m in ms):.0f}, clipping tunes {sum(1 for m in ms if m['clip'])}, "
              f"speed {statistics.median(m['peer_time'] / max(m['time'], 1e-3) for m in ms):.1f}x the peer's")
    return 0


if __name__ == "__main__":
    sys.exit(main())
