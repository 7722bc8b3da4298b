"""Quavette: C64 PSID tunes as objects, their samples as arrays and their
sound-chip register writes as data.

    import quavette
    tune = quavette.Tune("Commando.sid")
    samples = tune.render(30)              # 30 s of the default song, 44100 Hz mono int16
    rows = tune.writes(calls=500)          # (call, sample, chip, reg, value)
    frames = tune.frames(calls=500)        # 500 x 25 register bytes, one row per play call

Samples are bit for bit what quavette-render writes. Arrays are numpy
arrays when numpy can be imported, else array('h') (samples), lists of
Write tuples (writes) and lists of bytes (frames): `uses_numpy` tells
which.

The engine is the native library beside this package (libquavette.so,
quavette.dll), called through ctypes; each Tune owns an engine, and the
calls release the interpreter's lock, so Tunes on several threads render
in parallel.
"""

from ._native import FRAME_SAMPLES, LIBRARY_PATH, REGISTER_COUNT, SAMPLE_RATE
from ._songlengths import SongLengths, songlengths
from ._times import parse_time
from ._tune import Header, Tune, TuneError, TuneFileError, Write, chips, header_text
from ._tune import numpy as _numpy

__version__ = "0.1.0"

#: True when the results are numpy arrays (numpy could be imported).
uses_numpy = _numpy is not None
#: The chip= values of Tune that this native library takes.
CHIPS = chips()

__all__ = [
    "CHIPS", "FRAME_SAMPLES", "Header", "LIBRARY_PATH", "REGISTER_COUNT", "SAMPLE_RATE", "SongLengths", "Tune",
    "TuneError", "TuneFileError", "Write", "header_text", "parse_time", "songlengths", "uses_numpy",
]
