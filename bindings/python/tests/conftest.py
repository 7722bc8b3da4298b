"""What the package's tests share: quavette-render as the reference, the
tunes they play and small PSID images made for them.

ctest gives the places through the environment (bindings/python/CMakeLists.txt):
PYTHONPATH holds the package put together with its library; QUAVETTE_RENDER
is quavette-render; QUAVETTE_CORPUS the shared corpus (tests of its tunes
skip when it is missing); QUAVETTE_TUNE_IMAGE the built-in tune's image;
QUAVETTE_PSID_WRITER the folder of psid_image.py.
"""

import array
import os
import subprocess
import sys
import wave

import pytest

ENV = os.environ
sys.path.insert(0, ENV.get("QUAVETTE_PSID_WRITER", os.path.join(os.path.dirname(__file__), "..", "..", "..",
                                                                 "python")))
import psid_image  # noqa: E402


def required(name):
    value = ENV.get(name)
    if not value:
        pytest.fail("%s is not set: run the tests through ctest (label python)" % name)
    return value


RENDER = ENV.get("QUAVETTE_RENDER", "")
CORPUS_TUNES = os.path.join(ENV.get("QUAVETTE_CORPUS", ""), "tunes")

# Corpus tunes of different drivers: CIA-timed songs (Mission X, several
# songs), a heavy driver (Go Go Dash), noise and filter (uc-himn), hard
# sync (Intro).
CORPUS = {
    "mission_x": "sidm2conv/Laxity__Mission_X.sid",
    "go_go_dash": "sidm2conv/Hubbard_Rob__Go_Go_Dash.sid",
    "himn": "chipdisk-nac-vol1/uc-himn.sid",
    "intro": "sidm2conv/Gallefoss_Glenn__Intro.sid",
    "commando": "sidm2conv/Gallefoss_Glenn__Commando.sid",
    "alloyrun": "sidm2conv/Tel_Jeroen__Alloyrun.sid",
    "athena": "sidm2conv/Galway_Martin__Athena.sid",
    "five_tunes": "sidm2conv/Hubbard_Rob__5_Title_Tunes.sid",
}


# ---- small tunes, made here ----------------------------------------

def _counter_code():
    """init at $1000 sets the volume to the song number (A); play at $1010
    counts calls in $F0 and, on every other call, writes the count to
    $D401, to $D420 (a mirror of $D400) and to $D41F (no register)."""
    init = bytes([0x8D, 0x18, 0xD4, 0x60])                       # STA $D418 ; RTS
    play = bytes([0xE6, 0xF0, 0xA5, 0xF0, 0x29, 0x01, 0xD0, 0x0B,  # INC $F0 ; LDA $F0 ; AND #1 ; BNE +11
                  0xA5, 0xF0, 0x8D, 0x01, 0xD4, 0x8D, 0x20, 0xD4,  # LDA $F0 ; STA $D401 ; STA $D420
                  0x8D, 0x1F, 0xD4, 0x60])                        # STA $D41F ; RTS
    return init + bytes(0x10 - len(init)) + play


def counter_tune(**fields):
    fields.setdefault("name", b"Counter")
    fields.setdefault("author", b"Quavette tests")
    fields.setdefault("released", b"2026")
    return psid_image.image(0x1000, _counter_code(), init=0x1000, play=0x1010, **fields)


def tone_tune(songs=3, start=2, **fields):
    """A sawtooth on voice 1 whose pitch is the song: init puts A + 1 in
    the frequency's high byte and gates the voice; play slides the low byte."""
    code = bytes([
        0xAA, 0xE8, 0x8E, 0x01, 0xD4,        # TAX ; INX ; STX $D401
        0xA9, 0x0F, 0x8D, 0x18, 0xD4,        # LDA #$0F ; STA $D418
        0xA9, 0x09, 0x8D, 0x05, 0xD4,        # LDA #$09 ; STA $D405 (attack 0, decay 9)
        0xA9, 0xF0, 0x8D, 0x06, 0xD4,        # LDA #$F0 ; STA $D406 (sustain 15)
        0xA9, 0x21, 0x8D, 0x04, 0xD4,        # LDA #$21 ; STA $D404 (sawtooth, gate)
        0x60,                                # RTS
    ])
    play = bytes([0xE6, 0xF1, 0xA5, 0xF1, 0x8D, 0x00, 0xD4, 0x60])  # INC $F1 ; LDA $F1 ; STA $D400 ; RTS
    fields.setdefault("name", b"Tones")
    return psid_image.image(0x1000, code + bytes(0x20 - len(code)) + play, init=0x1000, play=0x1020,
                            songs=songs, start=start, **fields)


def endless_tune():
    """init and play never return: JMP to themselves."""
    return psid_image.image(0x1000, bytes([0x4C, 0x00, 0x10, 0x4C, 0x03, 0x10]), init=0x1000, play=0x1003,
                            name=b"Endless")


@pytest.fixture
def write_tune(tmp_path):
    """Writes an image to a file of the test's folder and gives its path."""
    def write(image, name="tune.sid"):
        path = tmp_path / name
        path.write_bytes(image)
        return str(path)
    return write


@pytest.fixture(scope="session")
def builtin_tune():
    path = required("QUAVETTE_TUNE_IMAGE")
    assert os.path.isfile(path), path
    return path


def corpus_tune(key):
    path = os.path.join(CORPUS_TUNES, CORPUS[key])
    if not os.path.isfile(path):
        pytest.skip("the shared corpus is missing (%s)" % path)
    return path


# ---- quavette-render ------------------------------------------------

def render_tool():
    assert RENDER and os.path.isfile(RENDER), "QUAVETTE_RENDER does not name quavette-render: %r" % RENDER
    return RENDER


def run_tool(*args, check=True, env=None):
    result = subprocess.run([render_tool()] + [str(a) for a in args], capture_output=True, text=True, env=env)
    if check and result.returncode != 0:
        raise AssertionError("quavette-render %s failed: %s" % (" ".join(map(str, args)), result.stderr))
    return result


def tool_samples(tmp_path, tune, *args):
    """The mono samples quavette-render writes for the tune with args."""
    out = tmp_path / ("tool-%d.wav" % len(os.listdir(tmp_path)))
    run_tool("-m", "-o", out, *args, tune)
    with wave.open(str(out), "rb") as wav:
        assert (wav.getnchannels(), wav.getsampwidth(), wav.getframerate()) == (1, 2, 44100)
        frames = wav.readframes(wav.getnframes())
    samples = array.array("h")
    samples.frombytes(frames)
    if sys.byteorder != "little":
        samples.byteswap()
    return samples


def tool_writes(tmp_path, tune, *args):
    """The rows of quavette-render --writes, as (call, sample, chip, reg, value)."""
    trace = tmp_path / ("writes-%d.txt" % len(os.listdir(tmp_path)))
    run_tool("-m", "-o", os.devnull, "--writes", trace, *args, tune)
    rows = []
    for line in trace.read_text().splitlines():
        call, sample, register, value = line.split()
        rows.append((int(call), int(sample), 0, int(register, 16), int(value, 16)))
    return rows


def tool_refusal(*args):
    """quavette-render's message for a refused run, without its prefix."""
    result = run_tool(*args, check=False)
    assert result.returncode == 1, result
    first = result.stderr.splitlines()[0]
    assert first.startswith("quavette-render: "), first
    return first[len("quavette-render: "):]


def tool_warnings(path, *args):
    """The warnings quavette-render prints for a render, without their prefix."""
    prefix = "quavette-render: warning: %s: " % path
    lines = run_tool("-m", "-o", os.devnull, *args, path).stderr.splitlines()
    return [line[len(prefix):] for line in lines if line.startswith(prefix)]
