"""Register writes and frames against quavette-render --writes."""

import hashlib

import numpy
import pytest

import quavette
from conftest import corpus_tune, counter_tune, tone_tune, tool_writes

REGISTERS = 25


def replay(rows, calls):
    """The registers after each of the first `calls` play calls, from a
    cleared chip and the rows of a trace."""
    state, frames = bytearray(REGISTERS), []
    for call in range(calls):
        for row in rows:
            if row[0] == call or (call == 0 and row[0] < 0):
                if row[3] < REGISTERS:
                    state[row[3]] = row[4]
        frames.append(bytes(state))
    return frames


# (tune, song, machine, calls, seconds the tool renders: enough for the calls)
WRITE_CASES = [
    ("builtin", None, "simple", 150, "3.1"),
    ("counter", None, "simple", 40, "1"),
    ("tones", 3, "simple", 20, "0.5"),
    ("mission_x", 2, "simple", 100, "2.1"),
    ("mission_x", None, "compatible", 60, "3"),   # CIA-timed: calls at the timer's rate
    ("go_go_dash", None, "simple", 100, "2.1"),
    ("intro", 1, "compatible", 50, "1.1"),
    ("counter", None, "simple", 0, "0.1"),         # init alone
]


def path_of(key, builtin, write_tune):
    if key == "builtin":
        return builtin
    if key == "counter":
        return write_tune(counter_tune())
    if key == "tones":
        return write_tune(tone_tune())
    return corpus_tune(key)


@pytest.mark.parametrize("key, song, machine, calls, seconds", WRITE_CASES)
def test_writes_and_frames_are_the_tools_trace(key, song, machine, calls, seconds, builtin_tune, write_tune,
                                                tmp_path):
    path = path_of(key, builtin_tune, write_tune)
    args = ["-t", seconds] + (["-s", song] if song else []) + (["-c"] if machine == "compatible" else [])
    trace = tool_writes(tmp_path, path, *args)
    assert any(row[0] >= calls for row in trace), "the tool's render must reach past the calls compared"
    expected = [row for row in trace if row[0] < calls]
    tune = quavette.Tune(path, machine=machine)
    writes = tune.writes(calls=calls, song=song)
    assert writes.dtype.names == ("call", "sample", "chip", "reg", "value")
    assert [tuple(int(v) for v in row) for row in writes] == expected
    frames = tune.frames(calls=calls, song=song)
    assert frames.shape == (calls, REGISTERS) and frames.dtype == numpy.uint8
    assert [bytes(row) for row in frames] == replay(trace, calls)


def test_frames_are_the_engines_registers_after_each_call(write_tune, builtin_tune):
    # The counter writes on every other call only, and to a mirror and to
    # a non-register: rows of calls without writes repeat the last.
    for path in (write_tune(counter_tune()), builtin_tune):
        tune = quavette.Tune(path)
        frames = tune.frames(calls=30)
        tune.start()
        for call in range(30):
            # Play call n runs before sample 882 n.
            tune.seek(882 * call + 1)
            assert bytes(frames[call]) == tune.registers, call
    # Its count (call n + 1) goes to $D401 and, through the mirror, $D400
    # on odd calls; init put song 1's A (0) into the volume.
    counter = quavette.Tune(write_tune(counter_tune())).frames(calls=6)
    assert [(row[0], row[1], row[24]) for row in counter.tolist()] == [
        (0, 0, 0), (2, 2, 0), (2, 2, 0), (4, 4, 0), (4, 4, 0), (6, 6, 0)]


def test_writes_of_the_songs_span(write_tune, tmp_path):
    # Without calls: the writes of the span render() gives (here the
    # database's length, as quavette-render without -t).
    path = write_tune(tone_tune())
    md5 = hashlib.md5(open(path, "rb").read()).hexdigest()
    database = tmp_path / "lengths.md5"
    database.write_text("%s=0:00.5 0:01 0:00.75\n" % md5)
    lengths = quavette.SongLengths.load(database)
    for song in (None, 1, 3):
        tune = quavette.Tune(path, songlengths=lengths)
        args = ["--songlengths", database] + (["-s", song] if song else [])
        assert [tuple(int(v) for v in r) for r in tune.writes(song=song)] == tool_writes(tmp_path, path, *args)
    assert len(tune.frames()) == (33075 - 1) // 882 + 1  # song 3 is in play


def test_recording_leaves_rendering_as_it_was(builtin_tune):
    tune = quavette.Tune(builtin_tune)
    before = tune.render(2)
    tune.writes(calls=10)
    tune.frames(calls=10)
    assert tune.render(2).tobytes() == before.tobytes()
    with pytest.raises(ValueError):
        tune.writes(calls=-1)
    with pytest.raises(TypeError):
        tune.frames(calls=1.5)
