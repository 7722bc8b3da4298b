"""The wheel, built as make python builds it, installed offline into a fresh
virtual environment (without numpy), and used from there."""

import os
import shutil
import subprocess
import sys
import sysconfig
import zipfile

from conftest import required, tool_samples

USE = r"""
import hashlib, os, sys
import quavette
here = os.path.dirname(quavette.__file__)
assert here.startswith(sys.prefix), (here, sys.prefix)
assert os.path.dirname(quavette.LIBRARY_PATH) == here
tune = quavette.Tune(sys.argv[1])
print(quavette.__version__, quavette.uses_numpy, hashlib.sha256(tune.render(2, start=1).tobytes()).hexdigest())
"""


def test_the_wheel_installs_offline_and_plays(tmp_path, builtin_tune):
    package = required("PYTHONPATH").split(os.pathsep)[0]
    source = tmp_path / "source"
    shutil.copytree(package, source, ignore=shutil.ignore_patterns("build", "dist", "*.egg-info", "__pycache__"))
    subprocess.run([sys.executable, "-m", "build", "--wheel", "--no-isolation", "--outdir", tmp_path / "dist",
                    source], check=True, capture_output=True)
    version = required("QUAVETTE_VERSION")
    platform = sysconfig.get_platform().replace("-", "_").replace(".", "_")
    wheel = tmp_path / "dist" / ("quavette-%s-py3-none-%s.whl" % (version, platform))
    assert os.listdir(tmp_path / "dist") == [wheel.name]
    names = set(zipfile.ZipFile(wheel).namelist())
    assert {"quavette/__init__.py", "quavette/__main__.py", "quavette/libquavette.so"} <= names

    venv = tmp_path / "venv"
    subprocess.run([sys.executable, "-m", "venv", venv], check=True)
    python = str(venv / "bin" / "python")
    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "PYTHONHOME")}
    env.update(PIP_NO_INDEX="1", PIP_DISABLE_PIP_VERSION_CHECK="1")
    subprocess.run([python, "-m", "pip", "install", "--no-index", "--no-deps", "--quiet", wheel], check=True,
                   env=env, cwd=tmp_path)
    used = subprocess.run([python, "-c", USE, builtin_tune], check=True, env=env, cwd=tmp_path,
                          capture_output=True, text=True)
    import hashlib
    expected = hashlib.sha256(tool_samples(tmp_path, builtin_tune, "-b", "1", "-t", "2").tobytes()).hexdigest()
    assert used.stdout.split() == [version, "False", expected]
    # The command line of the installed package.
    subprocess.run([python, "-m", "quavette", builtin_tune, "-o", tmp_path / "cli.wav", "-t", "1"], check=True,
                   env=env, cwd=tmp_path, capture_output=True)
    assert (tmp_path / "cli.wav").stat().st_size == 44 + 44100 * 4
