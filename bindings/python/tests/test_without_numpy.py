"""Without numpy: the same data as array('h'), Write tuples and bytes rows."""

import json
import subprocess
import sys

import numpy

import quavette
from conftest import counter_tune

# Run in a fresh interpreter in which numpy cannot be imported.
WITHOUT_NUMPY = r"""
import array, json, sys
sys.modules["numpy"] = None      # makes "import numpy" raise ImportError
import quavette
path = sys.argv[1]
tune = quavette.Tune(path)
samples = tune.render(1.5, song=1, start=0.25)
out = array.array("h", [0]) * 1000
tune.render(out=out, start=0.5)
blocks = list(tune.blocks(700, seconds=0.1))
writes = tune.writes(calls=20)
frames = tune.frames(calls=20)
tune.muted = {2}
mix, voices = tune.voices(0.5, song=2)
print(json.dumps({
    "uses_numpy": quavette.uses_numpy,
    "types": [type(samples).__name__, samples.typecode, type(blocks[0]).__name__, type(writes).__name__,
              type(writes[0]).__name__, type(frames).__name__, type(frames[0]).__name__, type(mix).__name__,
              type(voices).__name__, type(voices[0]).__name__],
    "samples": samples.tobytes().hex(), "out": out.tobytes().hex(),
    "blocks": b"".join(b.tobytes() for b in blocks).hex(),
    "writes": [list(w) for w in writes], "fields": writes[0]._fields,
    "frames": [f.hex() for f in frames],
    "mix": mix.tobytes().hex(), "voices": [v.tobytes().hex() for v in voices],
}))
"""


def test_without_numpy_the_data_are_the_same(write_tune):
    path = write_tune(counter_tune(songs=2))
    run = subprocess.run([sys.executable, "-c", WITHOUT_NUMPY, path], capture_output=True, text=True, check=True)
    got = json.loads(run.stdout)
    assert got["uses_numpy"] is False and quavette.uses_numpy is True
    assert got["types"] == ["array", "h", "array", "list", "Write", "list", "bytes", "array", "list", "array"]
    tune = quavette.Tune(path)
    samples = tune.render(1.5, song=1, start=0.25)
    assert isinstance(samples, numpy.ndarray)
    assert bytes.fromhex(got["samples"]) == samples.tobytes()
    assert bytes.fromhex(got["out"]) == tune.render(out=numpy.zeros(1000, numpy.int16), start=0.5).tobytes()
    assert bytes.fromhex(got["blocks"]) == tune.render(0.1, start=0.5 + 1000 / 44100).tobytes()
    assert got["writes"] == [[int(v) for v in row] for row in tune.writes(calls=20)]
    assert tuple(got["fields"]) == quavette.Write._fields == tune.writes(calls=1).dtype.names
    assert [bytes.fromhex(f) for f in got["frames"]] == [bytes(row) for row in tune.frames(calls=20)]
    tune.muted = {2}
    mix, voices = tune.voices(0.5, song=2)
    assert bytes.fromhex(got["mix"]) == mix.tobytes()
    assert [bytes.fromhex(v) for v in got["voices"]] == [v.tobytes() for v in voices]
