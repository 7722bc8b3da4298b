"""python -m quavette: the WAV file quavette-render writes."""

import os
import subprocess
import sys

import pytest

from conftest import corpus_tune, run_tool, tone_tune, tool_refusal


def cli(*args, cwd=None):
    return subprocess.run([sys.executable, "-m", "quavette"] + [str(a) for a in args], capture_output=True,
                          text=True, cwd=cwd)


@pytest.mark.parametrize("args", [
    ["-t", "2"],
    ["-m", "-t", "1.5"],
    ["-s", "3", "-b", "0:01", "-t", "0.5"],
    ["-c", "-s", "1", "-t", "1"],
])
def test_the_wav_file_is_quavette_renders(args, builtin_tune, write_tune, tmp_path):
    for path in (builtin_tune, write_tune(tone_tune())):
        if "-s" in args and path == builtin_tune:
            continue
        run_tool(*args, "-o", tmp_path / "tool.wav", path)
        result = cli(path, "-o", tmp_path / "cli.wav", *args)
        assert result.returncode == 0, result.stderr
        assert (tmp_path / "cli.wav").read_bytes() == (tmp_path / "tool.wav").read_bytes()


def test_the_default_output_and_length(tmp_path):
    path = corpus_tune("intro")
    run_tool("-o", tmp_path / "tool.wav", path)
    result = cli(path, cwd=tmp_path)
    assert result.returncode == 0, result.stderr
    assert (tmp_path / "Gallefoss_Glenn__Intro.wav").read_bytes() == (tmp_path / "tool.wav").read_bytes()


def test_refusals_are_the_tools(write_tune, tmp_path):
    not_a_tune = write_tune(b"hello", "hello.sid")
    out = tmp_path / "out.wav"
    for args in ([not_a_tune], ["-s", "4", write_tune(tone_tune())], [tmp_path / "missing.sid"]):
        result = cli(*args, "-o", out)
        assert result.returncode == 1
        assert result.stderr == "quavette: %s\n" % tool_refusal(*args, "-o", out)
        assert not os.path.exists(out)
    # Never written over the tune itself.
    tune = write_tune(tone_tune(), "same.sid")
    result = cli(tune, "-o", tune)
    assert result.returncode == 1 and "is the tune file" in result.stderr
    assert open(tune, "rb").read() == tone_tune()
