"""Refusals and wrong arguments: exceptions with the tools' messages,
never a crash; hostile images play as quavette-render plays them."""

import os

import pytest

import psid_image
import quavette
from conftest import endless_tune, run_tool, tone_tune, tool_refusal, tool_samples, tool_warnings

HOSTILE = os.environ.get("QUAVETTE_HOSTILE_IMAGES", "")

# Files the player refuses, made in the test's folder.
REFUSED = [
    ("text", lambda p: p.write_text("not a tune at all\n")),
    ("empty", lambda p: p.write_bytes(b"")),
    ("rsid", lambda p: p.write_bytes(b"RSID" + tone_tune()[4:])),
    ("cut_header", lambda p: p.write_bytes(tone_tune()[:0x50])),
    ("offset_past_end", lambda p: p.write_bytes(psid_image.header(data_offset=0xF0)[:0x7C])),
    ("too_large", lambda p: p.write_bytes(tone_tune() + bytes(1024 * 1024))),
    ("folder", lambda p: p.mkdir()),
    ("fifo", lambda p: os.mkfifo(p)),
    ("missing", lambda p: None),
]


@pytest.mark.parametrize("key, make", REFUSED, ids=[k for k, _ in REFUSED])
def test_refused_files_raise_the_tools_message(key, make, tmp_path):
    path = tmp_path / ("%s.sid" % key)
    make(path)
    expected = tool_refusal("-o", tmp_path / "out.wav", path)
    with pytest.raises(quavette.TuneError) as caught:
        quavette.Tune(str(path))
    assert str(caught.value) == expected
    if key in ("missing", "folder", "fifo"):
        assert isinstance(caught.value, OSError)
    if os.path.isfile(path):
        # The same image from memory: the same refusal, naming the image.
        with pytest.raises(quavette.TuneError) as caught:
            quavette.Tune(path.read_bytes())
        assert str(caught.value) == expected.replace(str(path), "the image")


@pytest.mark.parametrize("song", [0, 4, 255])
def test_songs_out_of_range_raise_value_error(song, write_tune, tmp_path):
    path = write_tune(tone_tune(songs=3))
    tune = quavette.Tune(path)
    if song:
        expected = tool_refusal("-s", song, "-o", tmp_path / "out.wav", path)
    else:
        expected = "song 0 is out of range: %s has 3 song(s)" % path
    for call in (lambda: tune.render(1, song=song), lambda: tune.writes(calls=1, song=song),
                 lambda: tune.frames(calls=1, song=song), lambda: tune.start(song), lambda: tune.length(song),
                 lambda: tune.speed(song)):
        with pytest.raises(ValueError) as caught:
            call()
        assert str(caught.value) == expected
    # The song in play is untouched by the refusals.
    assert tune.song == 2 and tune.render(0.1, song=3).tobytes() == quavette.Tune(path).render(0.1, song=3).tobytes()


def test_a_tune_without_songs_has_none_to_render(write_tune):
    tune = quavette.Tune(write_tune(tone_tune(songs=0, start=0)))
    assert tune.songs == 0
    with pytest.raises(ValueError, match="song 1 is out of range"):
        tune.render(1, song=1)


@pytest.mark.parametrize("arguments, error", [
    (dict(machine="fast"), ValueError),
    (dict(machine=None), ValueError),
    (dict(chip="8580"), ValueError),
    (dict(songlengths="Songlengths.md5"), TypeError),
])
def test_wrong_arguments_are_refused(arguments, error, builtin_tune):
    with pytest.raises(error):
        quavette.Tune(builtin_tune, **arguments)


@pytest.mark.parametrize("source", [42, None, ["tune.sid"]])
def test_a_tune_needs_a_path_or_bytes(source):
    with pytest.raises(TypeError):
        quavette.Tune(source)


def test_routines_that_never_return_are_cut_off(write_tune, tmp_path):
    path = write_tune(endless_tune())
    tune = quavette.Tune(path)
    samples = tune.render(0.5)
    assert samples.tobytes() == tool_samples(tmp_path, path, "-t", "0.5").tobytes()
    assert tune.warnings == tool_warnings(path, "-t", "0.5")
    assert any("cut off at the instruction bound" in line for line in tune.warnings)
    assert len(tune.frames(calls=10)) == 10


def hostile_images():
    if not os.path.isdir(HOSTILE):
        return []
    return sorted(name for name in os.listdir(HOSTILE) if name.endswith(".sid"))


@pytest.mark.parametrize("name", hostile_images())
def test_hostile_images_fare_as_with_quavette_render(name, tmp_path):
    # Refused alike, or played alike: the samples, the writes and the warnings.
    path = os.path.join(HOSTILE, name)
    result = run_tool("-m", "-t", "0.3", "-o", tmp_path / "out.wav", "--writes", tmp_path / "w.txt", path,
                      check=False)
    if result.returncode:
        with pytest.raises(quavette.TuneError) as caught:
            quavette.Tune(path)
        assert "quavette-render: %s" % caught.value == result.stderr.splitlines()[0]
        return
    for machine in ("simple", "compatible"):
        tune = quavette.Tune(path, machine=machine)
        args = ["-t", "0.3"] + (["-c"] if machine == "compatible" else [])
        assert tune.render(0.3).tobytes() == tool_samples(tmp_path, path, *args).tobytes()
        assert tune.warnings == tool_warnings(path, *args)
        assert len(tune.frames(calls=15)) == 15
