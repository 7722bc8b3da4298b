"""Samples: Tune.render against quavette-render, exact seeks, blocks, out
buffers and lengths from a song-length database."""

import array
import hashlib

import numpy
import pytest

import quavette
from conftest import corpus_tune, counter_tune, tone_tune, tool_samples

# (tune, song or None, start, seconds, machine): quavette-render -s SONG -b START -t SECONDS [-c].
RENDER_CASES = [
    ("builtin", None, "0", "4", "simple"),
    ("mission_x", 3, "1.5", "2", "simple"),
    ("mission_x", None, "0", "3", "compatible"),
    ("mission_x", 5, "0:02.25", "1.5", "compatible"),
    ("go_go_dash", None, "0", "3", "simple"),
    ("himn", None, "0:02.25", "1", "simple"),
    ("intro", 1, "3", "2.001", "simple"),
    ("tones", None, "0", "1", "simple"),
    ("tones", 3, "0.25", "1", "simple"),
    # A start song of 0: without -s the engine starts it as loading does
    # (init given $FF on the simple machine, song 1 on the compatible one).
    ("start_zero", None, "0", "1", "simple"),
    ("start_zero", None, "0", "1", "compatible"),
]


def tune_path(key, builtin, write_tune):
    if key == "builtin":
        return builtin
    if key == "tones":
        return write_tune(tone_tune())
    if key == "start_zero":
        return write_tune(tone_tune(start=0))
    return corpus_tune(key)


@pytest.mark.parametrize("key, song, start, seconds, machine", RENDER_CASES)
def test_render_is_what_quavette_render_writes(key, song, start, seconds, machine, builtin_tune, write_tune, tmp_path):
    path = tune_path(key, builtin_tune, write_tune)
    args = ["-b", start, "-t", seconds] + (["-s", song] if song else []) + (["-c"] if machine == "compatible" else [])
    expected = tool_samples(tmp_path, path, *args)
    tune = quavette.Tune(path, machine=machine)
    got = tune.render(seconds, song=song, start=start)
    assert isinstance(got, numpy.ndarray) and got.dtype == numpy.int16
    assert len(got) == len(expected)
    assert got.tobytes() == expected.tobytes()
    assert tune.position == quavette.parse_time(start) + len(got)
    # Seconds as numbers are the same counts as the texts.
    if ":" not in start:
        again = tune.render(float(seconds), song=song, start=float(start))
        assert again.tobytes() == expected.tobytes()


def test_render_twice_and_after_other_songs_is_the_same(write_tune):
    # Each render starts its song afresh, whatever was rendered before;
    # without a song it is the song in play.
    tune = quavette.Tune(write_tune(tone_tune()))
    default = tune.render(0.5)
    first = tune.render(0.5, song=1)
    assert tune.song == 1 and tune.position == 22050
    tune.render(0.7, song=3, start=0.2)
    tune.seek(12345)
    assert tune.render(0.5, song=1).tobytes() == first.tobytes()
    assert tune.render(0.5).tobytes() == first.tobytes()
    assert tune.render(0.5, song=3).tobytes() != first.tobytes()
    tune.start(2)
    assert tune.render(0.5).tobytes() == default.tobytes() != first.tobytes()


def test_seek_is_exact_forwards_and_backwards(builtin_tune):
    tune = quavette.Tune(builtin_tune)
    whole = tune.render(6)
    for target in (44100 * 5, 1, 882 * 100, 882 * 100 + 881, 0, 200000):
        tune.seek(target)
        assert tune.position == target
        block = next(tune.blocks(4000))
        assert block.tobytes() == whole[target:target + 4000].tobytes(), target
    # render's start is the same seek.
    assert tune.render(1, start=2.5).tobytes() == whole[110250:110250 + 44100].tobytes()


@pytest.mark.parametrize("size", [1000, 882, 44100, 100000])
def test_blocks_add_up_to_the_render(builtin_tune, size):
    tune = quavette.Tune(builtin_tune)
    whole = tune.render(2, start=1)
    tune.start()
    tune.seek(44100)
    blocks = list(tune.blocks(size, seconds=2))
    assert all(len(b) == size for b in blocks[:-1]) and 0 < len(blocks[-1]) <= size
    assert numpy.concatenate(blocks).tobytes() == whole.tobytes()
    assert tune.position == 3 * 44100
    assert list(tune.blocks(size, seconds=0)) == []


def test_blocks_go_to_the_known_end(write_tune):
    path = write_tune(counter_tune())
    md5 = hashlib.md5(open(path, "rb").read()).hexdigest()
    tune = quavette.Tune(path, songlengths=quavette.SongLengths("%s=0:01.5\n" % md5))
    assert sum(len(b) for b in tune.blocks(10000)) == 66150
    assert len(tune.render()) == 66150
    assert len(tune.render(start=1)) == 66150 - 44100
    with pytest.raises(ValueError, match="is not before song 1's end at 0:01.500"):
        tune.render(start=2)


@pytest.mark.parametrize("make", [
    lambda n: numpy.zeros(n, numpy.int16),
    lambda n: array.array("h", [0]) * n,
    lambda n: memoryview(bytearray(2 * n)).cast("h"),
    lambda n: numpy.zeros((2, n // 2), numpy.int16),
])
def test_render_into_out(builtin_tune, make):
    tune = quavette.Tune(builtin_tune)
    expected = tune.render(0.5, start=1)
    out = make(22050)
    assert tune.render(out=out, start=1) is out
    assert bytes(memoryview(out).cast("B")) == expected.tobytes()
    # With a length, only the first samples are written.
    out = make(30000)
    tune.render(0.5, start=1, out=out)
    assert bytes(memoryview(out).cast("B"))[:44100] == expected.tobytes()
    assert not any(bytes(memoryview(out).cast("B"))[44100:])


@pytest.mark.parametrize("out, error", [
    (b"\0" * 100, TypeError),                              # read-only
    (numpy.zeros(100, numpy.float32), TypeError),          # not 16-bit samples
    (numpy.zeros(100, numpy.uint16), TypeError),           # not signed
    (numpy.zeros(200, numpy.int16)[::2], TypeError),       # not contiguous
    ([0] * 100, TypeError),                                # not a buffer
])
def test_render_refuses_unfit_out(builtin_tune, out, error):
    with pytest.raises(error):
        quavette.Tune(builtin_tune).render(out=out)


def test_render_refuses_a_short_out(builtin_tune):
    with pytest.raises(ValueError, match="fewer than"):
        quavette.Tune(builtin_tune).render(1, out=numpy.zeros(100, numpy.int16))


@pytest.mark.parametrize("text, samples", [
    ("90", 90 * 44100), ("1:30", 90 * 44100), ("2.25", 99225), ("1:02:03.5", 3723 * 44100 + 22050),
    ("0.005", 221), ("0.0049", 216), ("0.123456789", 5444), ("00:59.999", 59 * 44100 + 44056),
    ("1:60", None), ("1:2:3:4", None), ("", None), ("1.", None), ("-1", None), ("1.2.3", None),
    ("1234567890", None),
])
def test_time_texts_read_as_the_tools_read_them(text, samples):
    assert quavette.parse_time(text) == samples


@pytest.mark.parametrize("seconds, samples", [
    (2, 88200), (2.25, 99225), ("2.25", 99225), (0.005, 221), (0.0049, 216), (0, 0),
])
def test_render_gives_exact_sample_counts(builtin_tune, seconds, samples):
    assert len(quavette.Tune(builtin_tune).render(seconds, start=1)) == samples


@pytest.mark.parametrize("seconds, error", [
    (-1, ValueError), ("1:60", ValueError), ("x", ValueError), (float("nan"), ValueError),
    ([1], TypeError), (True, TypeError),
])
def test_bad_times_are_refused(builtin_tune, seconds, error):
    tune = quavette.Tune(builtin_tune)
    with pytest.raises(error):
        tune.render(seconds)
    with pytest.raises(error):
        tune.render(1, start=seconds)


def test_the_engine_reach_is_refused(builtin_tune):
    tune = quavette.Tune(builtin_tune)
    with pytest.raises(ValueError):
        tune.render(1, start=2 ** 32 / 44100)
    for bad in (-1, 2 ** 32):
        with pytest.raises(ValueError):
            tune.seek(bad)
    with pytest.raises(ValueError):
        tune.blocks(0)
