"""The README's Python example runs as printed, and its WAV file is what
quavette-render writes."""

import os
import re
import shutil
import subprocess
import sys

from conftest import required, run_tool


def readme_example():
    text = open(required("QUAVETTE_README"), encoding="utf-8").read()
    section = text.split("\n## Python\n", 1)[1].split("\n## ", 1)[0]
    blocks = re.findall(r"```python\n(.*?)```", section, re.S)
    assert len(blocks) == 1, "the Python section has one example"
    return blocks[0]


def test_the_readme_example_runs(tmp_path, builtin_tune):
    shutil.copy(builtin_tune, tmp_path / "tune.sid")
    (tmp_path / "example.py").write_text(readme_example())
    env = dict(os.environ, MPLBACKEND="Agg")
    result = subprocess.run([sys.executable, "example.py"], cwd=tmp_path, env=env, capture_output=True, text=True)
    assert result.returncode == 0, result.stderr
    assert "Quavette" in result.stdout.splitlines()[0]
    run_tool("-m", "-t", "10", "-o", tmp_path / "tool.wav", tmp_path / "tune.sid")
    assert (tmp_path / "tune.wav").read_bytes() == (tmp_path / "tool.wav").read_bytes()
