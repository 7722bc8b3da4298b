"""python -m quavette TUNE.sid [-o TUNE.wav]: a song of a tune to a WAV file.

The same file quavette-render writes for the same options: 44100 Hz
16-bit, stereo with both channels alike unless -m.
"""

import argparse
import array
import os
import sys
import wave

from . import SAMPLE_RATE, Tune, TuneError, songlengths
from ._times import parse_time


def _time(text):
    if parse_time(text) is None:
        raise argparse.ArgumentTypeError('needs a time as [[h:]m:]s[.fff], not "%s"' % text)
    return text


def _song(text):
    if not text.isdigit() or not 1 <= int(text) <= 256:
        raise argparse.ArgumentTypeError('needs a song number from 1 to 256, not "%s"' % text)
    return int(text)


def _arguments(argv):
    parser = argparse.ArgumentParser(
        prog="python -m quavette",
        description="Renders a song of a PSID tune, as the player plays it, to a 44100 Hz 16-bit WAV file. "
                    "Times are [[h:]m:]s[.fff]: 90, 1:30, 2.25.")
    parser.add_argument("tune", help="the PSID file")
    parser.add_argument("-o", dest="output", help="the WAV file (default: the tune's name with .wav, here); "
                        "- for standard output")
    parser.add_argument("-s", dest="song", type=_song, help="song, 1-based (default: the tune's default song)")
    parser.add_argument("-t", dest="length", type=_time, help="length from -b on (default: to the song's end "
                        "in the song-length database, else to 3:00)")
    parser.add_argument("-b", dest="begin", type=_time, default="0", help="start at this point of the song")
    parser.add_argument("-m", dest="mono", action="store_true", help="mono (default stereo, both channels alike)")
    parser.add_argument("-c", "--compatible", action="store_true",
                        help="play as a C64 does (undocumented opcodes, decimal mode, the CIA timer's rate)")
    parser.add_argument("--songlengths", metavar="FILE", help="song-length database (default "
                        "$HVSC_BASE/DOCUMENTS/Songlengths.md5 when HVSC_BASE is set)")
    return parser.parse_args(argv)


def _little_endian_bytes(samples, channels):
    try:
        import numpy
    except ImportError:
        numpy = None
    if numpy is not None and isinstance(samples, numpy.ndarray):
        frames = numpy.repeat(samples, channels) if channels == 2 else samples
        return frames.astype("<i2", copy=False).tobytes()
    frames = samples
    if channels == 2:
        frames = array.array("h", [0]) * (2 * len(samples))
        frames[0::2] = samples
        frames[1::2] = samples
    if sys.byteorder != "little":
        frames = array.array("h", frames)
        frames.byteswap()
    return frames.tobytes()


def _same_file(a, b):
    try:
        return os.path.samefile(a, b)
    except OSError:
        return False


def main(argv=None):
    options = _arguments(argv)
    try:
        if options.songlengths:
            songlengths(options.songlengths)
        tune = Tune(options.tune, machine="compatible" if options.compatible else "simple")
        output = options.output or os.path.splitext(os.path.basename(options.tune))[0] + ".wav"
        if output != "-" and _same_file(output, options.tune):
            raise TuneError("%s is the tune file %s itself; it is not overwritten" % (output, options.tune))
        samples = tune.render(options.length, song=options.song, start=options.begin)
        channels = 1 if options.mono else 2
        data = _little_endian_bytes(samples, channels)
        target = sys.stdout.buffer if output == "-" else open(output, "wb")
        try:
            with wave.open(target, "wb") as wav:
                wav.setnchannels(channels)
                wav.setsampwidth(2)
                wav.setframerate(SAMPLE_RATE)
                wav.setnframes(len(samples))
                wav.writeframesraw(data)
        finally:
            if target is not sys.stdout.buffer:
                target.close()
    except (TuneError, ValueError, OSError) as error:
        print("quavette: %s" % error, file=sys.stderr)
        return 1
    print("%s - %s, song %d/%d, %d samples -> %s" % (tune.name, tune.author, tune.song, tune.songs, len(samples),
                                                    output), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
