"""The native library and the calls of quavette.h, through ctypes.

The library file sits beside this module: libquavette.so (quavette.dll on
Windows, libquavette.dylib on macOS). ctypes gives up the interpreter's
lock for the length of every call, so engines on several threads render
at once.
"""

import ctypes
import os
import sys

from ctypes import POINTER, c_char_p, c_int32, c_uint8, c_uint16, c_uint32, c_void_p

if os.name == "nt":
    LIBRARY_NAME = "quavette.dll"
elif sys.platform == "darwin":
    LIBRARY_NAME = "libquavette.dylib"
else:
    LIBRARY_NAME = "libquavette.so"

LIBRARY_PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), LIBRARY_NAME)

SAMPLE_RATE = 44100
FRAME_SAMPLES = 882
ENGINE_ALIGNMENT = 16
REGISTER_COUNT = 25
MACHINES = {"simple": 0, "compatible": 1}


class TuneInfo(ctypes.Structure):
    # Byte arrays rather than c_char: a text field need not end in a zero.
    _fields_ = [
        ("load_address", c_uint16),
        ("init_address", c_uint16),
        ("play_address", c_uint16),
        ("song_count", c_uint8),
        ("default_song", c_uint8),
        ("data_size", c_uint16),
        ("name", c_uint8 * 32),
        ("author", c_uint8 * 32),
        ("copyright", c_uint8 * 32),
    ]


class Header(ctypes.Structure):
    _fields_ = [
        ("magic", c_uint8 * 4),
        ("version", c_uint16),
        ("data_offset", c_uint16),
        ("load_address", c_uint16),
        ("init_address", c_uint16),
        ("play_address", c_uint16),
        ("songs", c_uint16),
        ("start_song", c_uint16),
        ("speed", c_uint32),
        ("flags", c_uint16),
        ("start_page", c_uint8),
        ("page_length", c_uint8),
        ("second_sid", c_uint8),
        ("third_sid", c_uint8),
    ]


class Warnings(ctypes.Structure):
    _fields_ = [
        ("undocumented_run", c_uint32),
        ("calls_cut_off", c_uint32),
        ("start_song_zero", c_uint8),
        ("cia_timing_at_50hz", c_uint8),
    ]


WriteHook = ctypes.CFUNCTYPE(None, c_void_p, c_int32, c_uint32, c_uint8, c_uint8, c_uint8)

_SIGNATURES = {
    "PlayerValidateImage": (c_uint8, [c_char_p, c_uint32]),
    "QuavetteEngineSize": (c_uint32, []),
    "QuavetteEngineInit": (c_void_p, [c_void_p]),
    "QuavetteEngineLoad": (c_uint8, [c_void_p, c_char_p, c_uint32]),
    "QuavetteEngineStartSong": (c_uint8, [c_void_p, c_uint8]),
    "QuavetteEngineRender": (None, [c_void_p, c_void_p, c_uint32]),
    "QuavetteEnginePosition": (c_uint32, [c_void_p]),
    "QuavetteEngineSeek": (None, [c_void_p, c_uint32]),
    "QuavetteEngineSetMachine": (None, [c_void_p, c_uint8]),
    "QuavetteEngineTuneInfo": (POINTER(TuneInfo), [c_void_p]),
    "QuavetteEngineSong": (c_uint8, [c_void_p]),
    "QuavetteEngineLevels": (c_uint32, [c_void_p]),
    "QuavetteEngineRegisters": (POINTER(c_uint8), [c_void_p]),
    "QuavetteReadHeader": (c_uint8, [c_char_p, c_uint32, POINTER(Header)]),
    "QuavetteEngineHeader": (c_uint8, [c_void_p, POINTER(Header)]),
    "QuavetteEngineWarnings": (None, [c_void_p, POINTER(Warnings)]),
    "QuavetteEngineSetWriteHook": (None, [c_void_p, WriteHook, c_void_p]),
}


# Calls a library may lack (it may be older than this package, or built
# without them): set up where present, used only then (see has()).
_OPTIONAL_SIGNATURES = {
    "QuavetteEngineRenderVoices": (None, [c_void_p, c_void_p, c_void_p, c_uint32]),
    "QuavetteEngineMuteVoices": (None, [c_void_p, c_uint32]),
    "QuavetteEngineSetChip": (None, [c_void_p, c_uint8]),
}
# QuavetteEngineSetChip's models.
CHIPS = {"plain": 0, "6581": 1, "8580": 2, "auto": 3}
# The voice outputs QuavetteEngineRenderVoices may fill: three chips of three.
VOICE_SLOTS = 9


def _load():
    try:
        library = ctypes.CDLL(LIBRARY_PATH)
    except OSError as error:
        raise ImportError("quavette: cannot load the native library %s (%s)" % (LIBRARY_PATH, error)) from None
    for name, (result, arguments) in _SIGNATURES.items():
        try:
            function = getattr(library, name)
        except AttributeError:
            raise ImportError("quavette: the native library %s has no %s: it is older than this package"
                              % (LIBRARY_PATH, name)) from None
        function.restype = result
        function.argtypes = arguments
    for name, (result, arguments) in _OPTIONAL_SIGNATURES.items():
        if hasattr(library, name):
            function = getattr(library, name)
            function.restype = result
            function.argtypes = arguments
    return library


lib = _load()
ENGINE_SIZE = lib.QuavetteEngineSize()


def has(name):
    """True when the loaded library exports the call `name` (later calls,
    such as a choice of sound chip, are used only where they exist)."""
    return hasattr(lib, name)


class Engine:
    """An engine in memory of its own, aligned as QuavetteEngineInit asks.

    The engine holds pointers into itself, so the memory is never moved:
    a ctypes array stays where it was made for as long as it lives."""

    __slots__ = ("_memory", "handle")

    def __init__(self):
        self._memory = (ctypes.c_uint8 * (ENGINE_SIZE + ENGINE_ALIGNMENT))()
        address = ctypes.addressof(self._memory)
        aligned = (address + ENGINE_ALIGNMENT - 1) & ~(ENGINE_ALIGNMENT - 1)
        self.handle = lib.QuavetteEngineInit(c_void_p(aligned))
        if not self.handle:
            raise MemoryError("quavette: the engine refused its memory")
        self.handle = c_void_p(self.handle)
