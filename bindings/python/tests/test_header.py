"""The header as Tune shows it, against quavette-render --info; texts
decoded as the tools decode them; song lengths from a database."""

import hashlib
import os
import pickle
import subprocess
import sys

import pytest

import quavette
from conftest import corpus_tune, counter_tune, run_tool, tone_tune


def info_fields(path, *args):
    """quavette-render --info as a dict of its ' Label :<tab>value' lines."""
    fields = {}
    for line in run_tool("--info", *args, path).stdout.splitlines():
        label, sep, value = line.partition(":")
        if sep:
            fields[label.strip()] = value.strip("\t ")
    return fields


HEADER_TUNES = [
    ("mission_x", None),
    ("go_go_dash", None),
    ("five_tunes", None),
    ("counter_v1", lambda: counter_tune(version=1)),
    ("texts", lambda: counter_tune(name=b"Caf\xe9 \x07bell\x7f\x85\xa0\xff", author=b"A" * 32,
                                   released=b"1987 \x1b[31mred")),
    ("ntsc_8580", lambda: tone_tune()[:0x76] + bytes([0, 0x28, 0, 0, 0, 0]) + tone_tune()[0x7C:]),
    ("both", lambda: tone_tune()[:0x76] + bytes([0, 0x3C, 0, 0, 0, 0]) + tone_tune()[0x7C:]),
]


@pytest.mark.parametrize("key, make", HEADER_TUNES, ids=[k for k, _ in HEADER_TUNES])
def test_header_is_what_the_tools_show(key, make, write_tune):
    path = write_tune(make()) if make else corpus_tune(key)
    info = info_fields(path)
    tune = quavette.Tune(path)
    assert tune.name == info["Name"]
    assert tune.author == info["Author"]
    assert tune.released == tune.copyright == info["Released"]
    assert "$%04X" % tune.load_address == info["Load addr"]
    assert "$%04X" % tune.init_address == info["Init addr"]
    assert "$%04X" % tune.play_address == info["Play addr"]
    assert info["Data size"].startswith("%d bytes" % tune.data_size)
    assert str(tune.songs) == info["Num songs"]
    assert tune.default_song == (int(info["Default song"]) or 1)
    assert tune.md5 == info["MD5"] == hashlib.md5(open(path, "rb").read()).hexdigest()
    assert "%s version %d" % (tune.format, tune.version) == info["Format"]
    assert (tune.clock or "not given") == info.get("Clock", "not given")
    assert (" and ".join(tune.models) or "not given") == info.get("Chip", "not given")
    for song in range(1, tune.songs + 1):
        assert info["Song %d" % song].startswith(tune.speed(song) + ",")


def test_header_fields_are_the_files():
    image = bytearray(tone_tune(songs=5, start=4, speed=0b10110))
    image[0x76:0x7A] = bytes([0x01, 0x14, 0x30, 0x10])
    header = quavette.Tune(bytes(image)).header
    assert header == quavette.Header("PSID", 2, 0x7C, 0, 0x1000, 0x1020, 5, 4, 0b10110, 0x0114, 0x30, 0x10, 0, 0)
    tune = quavette.Tune(bytes(image))
    assert (tune.clock, tune.clocks, tune.models) == ("PAL", ("PAL",), ("6581",))
    assert [tune.speed(s) for s in range(1, 6)] == ["VBI", "CIA", "CIA", "VBI", "CIA"]


@pytest.mark.parametrize("raw, text", [
    (b"Plain", "Plain"),
    (b"Caf\xe9", "Caf\u00e9"),
    (b"a\x00b", "a"),
    (b"\x01\x1f\x7f\x80\x9f\xa0\xff", "?????\u00a0\u00ff"),
    (b"x" * 32, "x" * 32),
    (b"", ""),
])
def test_header_texts_decode_as_the_tools_decode_them(raw, text):
    assert quavette.header_text(raw) == text


def test_a_tune_from_bytes_is_the_tune_from_its_file(write_tune):
    image = tone_tune()
    from_file, from_bytes = quavette.Tune(write_tune(image)), quavette.Tune(bytearray(image))
    assert (from_file.md5, from_file.header, from_file.name) == (from_bytes.md5, from_bytes.header, from_bytes.name)
    assert from_file.render(1, song=2).tobytes() == from_bytes.render(1, song=2).tobytes()
    assert from_bytes.path is None and from_file.path.endswith("tune.sid")
    # A pickled Tune (for process pools) is a fresh load of the same image.
    copy = pickle.loads(pickle.dumps(from_file))
    assert (copy.md5, copy.machine, copy.song) == (from_file.md5, from_file.machine, 2)
    assert copy.render(1, song=2).tobytes() == from_bytes.render(1, song=2).tobytes()


# Lines of a database and the lengths the tools read from them for a tune
# of three songs: attributes, 0:00, bad lines skipped, the first line
# winning, upper-case keys, CRLF.
DATABASE_CASES = [
    ("{md5}=0:01.5 0:00 1:02.123\n", ["0:01.500", None, "1:02.123"]),
    ("[Database]\r\n; /X/Tune.sid\r\n{MD5}=0:03(G) 0:04(M)\r\n", ["0:03", "0:04", None]),
    ("{md5}=0:03 x\n{md5}=0:05\n", ["0:05", None, None]),
    ("{md5}=0:05\n{md5}=0:06\n", ["0:05", None, None]),
    ("{md5}=5\n", [None, None, None]),
    ("{md5} =0:05\n", [None, None, None]),
    ("{md5}=0:05(G\n", [None, None, None]),
]


@pytest.mark.parametrize("text, shown", DATABASE_CASES)
def test_song_lengths_are_read_as_the_tools_read_them(text, shown, write_tune, tmp_path):
    path = write_tune(tone_tune(songs=3))
    md5 = hashlib.md5(open(path, "rb").read()).hexdigest()
    database = tmp_path / "Songlengths.md5"
    database.write_bytes(text.format(md5=md5, MD5=md5.upper()).encode())
    info = info_fields(path, "--songlengths", database)
    tune = quavette.Tune(path, songlengths=quavette.SongLengths.load(database))
    for song in (1, 2, 3):
        tool = info["Song %d" % song].split(", ")[1]
        assert tool == (shown[song - 1] or "length not known")
        length = tune.length(song)
        expected = quavette.parse_time(shown[song - 1]) / 44100 if shown[song - 1] else None
        assert length == expected
    assert tune.length() == tune.length(2)  # the default song


def test_the_package_database_and_hvsc_base(write_tune, tmp_path):
    path = write_tune(tone_tune(songs=3))
    md5 = hashlib.md5(open(path, "rb").read()).hexdigest()
    (tmp_path / "DOCUMENTS").mkdir()
    (tmp_path / "DOCUMENTS" / "Songlengths.md5").write_text("%s=0:01 0:02 0:03\n" % md5)
    # A fresh interpreter: the collection's database is looked for once.
    script = ("import quavette; t = quavette.Tune(%r); print(t.length(3), len(t.render(song=1)), "
              "len(quavette.songlengths()))" % path)
    env = dict(os.environ, HVSC_BASE=str(tmp_path))
    out = subprocess.run([sys.executable, "-c", script], env=env, capture_output=True, text=True, check=True)
    assert out.stdout.split() == ["3.0", "44100", "1"]
    env["HVSC_BASE"] = str(tmp_path / "nowhere")
    out = subprocess.run([sys.executable, "-W", "always", "-c", script.replace(", len(quavette.songlengths())", "")],
                         env=env, capture_output=True, text=True, check=True)
    assert out.stdout.split() == ["None", str(180 * 44100)]
    assert "going on without song lengths" in out.stderr
    # quavette.songlengths(path) is the database of every Tune without one.
    database = tmp_path / "other.md5"
    database.write_text("%s=0:07\n" % md5)
    quavette.songlengths(database)
    try:
        assert quavette.Tune(path).length(1) == 7.0
        assert quavette.Tune(path, songlengths=quavette.SongLengths()).length(1) is None
    finally:
        # An empty database: a regular file, as the tools read it.
        empty = tmp_path / "empty.md5"
        empty.write_text("")
        quavette.songlengths(empty)


@pytest.mark.parametrize("kind", ["missing", "a folder", "a pipe"])
def test_an_unreadable_database_is_refused_with_the_tools_message(kind, tmp_path, write_tune):
    path = tmp_path / "lengths.md5"
    if kind == "a folder":
        path.mkdir()
    elif kind == "a pipe":
        os.mkfifo(path)  # refused, never waited on
    with pytest.raises(OSError) as caught:
        quavette.songlengths(path)
    expected = run_tool("--songlengths", path, "--info", write_tune(tone_tune()), check=False).stderr
    assert "quavette-render: %s\n" % caught.value == expected

