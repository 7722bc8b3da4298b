"""The wheel carries the native library beside the package, so it is tied
to a platform but not to a Python version (the package calls the library
through ctypes): its tag is py3-none-<platform>."""

import os

from setuptools import Distribution, setup

try:
    from wheel.bdist_wheel import bdist_wheel
except ImportError:  # building without the wheel package: an sdist or a direct install
    bdist_wheel = None

LIBRARIES = ("libquavette.so", "libquavette.dylib", "quavette.dll")
here = os.path.dirname(os.path.abspath(__file__))
if not any(os.path.exists(os.path.join(here, "quavette", name)) for name in LIBRARIES):
    raise SystemExit("quavette/ holds no native library (%s): build it first (make python)" % ", ".join(LIBRARIES))



class NativeDistribution(Distribution):
    # The library makes the package a platform's, installed where
    # platform-specific modules go.
    def has_ext_modules(self):
        return True


commands = {}
if bdist_wheel is not None:
    class PlatformWheel(bdist_wheel):
        def get_tag(self):
            return ("py3", "none", super().get_tag()[2])

    commands["bdist_wheel"] = PlatformWheel

setup(distclass=NativeDistribution, cmdclass=commands)
