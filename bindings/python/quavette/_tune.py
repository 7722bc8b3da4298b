"""Tune: a PSID tune with an engine of its own."""

import array
import collections
import ctypes
import hashlib
import operator
import os
import stat
import sys
import threading

from . import _native
from ._native import FRAME_SAMPLES, REGISTER_COUNT, lib
from ._songlengths import SongLengths, default_songlengths
from ._times import MAX_SONG_SAMPLE, SAMPLE_RATE, format_time, format_time_exact, to_samples

try:
    import numpy
except ImportError:
    numpy = None

# A PSID image is its header, two load-address bytes and at most 64 KiB of
# data; anything much larger is not a tune.
MAX_TUNE_BYTES = 1024 * 1024
# A render without a length and without a known one ends here, as the tools' do.
DEFAULT_END = 180 * SAMPLE_RATE
# Samples per engine call of a long render: the interpreter sees an
# interrupt (Ctrl-C) between calls.
_CHUNK = 10 * SAMPLE_RATE
# The slowest rate a CIA timer can call at: 65536 cycles of the PAL clock
# (985248 Hz) are 2934 samples.
_LONGEST_CALL_GAP = 2934

Write = collections.namedtuple("Write", "call sample chip reg value")
Write.__doc__ = """One store into the sound chip: call -1 is init, n the song's play
call n; sample the song's first sample it can change (0 for init); chip 0;
reg the register (address AND $1F); value the byte."""

Header = collections.namedtuple(
    "Header", "magic version data_offset load_address init_address play_address songs start_song speed "
    "flags start_page page_length second_sid third_sid")
Header.__doc__ = "Every field of a PSID header, as the file gives it (0 where a version 1 header has none)."

if numpy is not None:
    WRITE_DTYPE = numpy.dtype([("call", "<i4"), ("sample", "<u4"), ("chip", "u1"), ("reg", "u1"), ("value", "u1")])
else:
    WRITE_DTYPE = None


class TuneError(ValueError):
    """A file or image the player refuses, with the tools' message."""


class TuneFileError(TuneError, OSError):
    """A tune file that cannot be read (also an OSError, with its errno)."""

    def __init__(self, message, errno=None, filename=None):
        super().__init__(message)
        self.message, self.errno, self.filename = message, errno, filename

    def __str__(self):
        return self.message


def header_text(raw):
    """A header text field as the tools show it: Latin-1 up to the first
    zero byte or the field's end, control characters (C0, DEL, C1) as '?'
    so that a text cannot drive a terminal."""
    raw = bytes(raw).split(b"\0", 1)[0]
    return "".join("?" if c < 0x20 or 0x7F <= c < 0xA0 else chr(c) for c in raw)


def _flag_pair(bits, one, two):
    return {1: (one,), 2: (two,), 3: (one, two)}.get(bits & 3, ())


def _read_file(path):
    name = os.fsdecode(path)
    # A pipe or a device would block the open or the read for ever, or
    # never end: a tune is a file on a disk.
    try:
        mode = os.stat(path).st_mode
    except (OSError, ValueError):
        mode = None
    if mode is not None and not stat.S_ISREG(mode):
        raise TuneFileError("cannot read %s: not a regular file" % name, None, name)
    try:
        with open(path, "rb") as f:
            data = f.read(MAX_TUNE_BYTES + 1)
    except OSError as error:
        raise TuneFileError("cannot open %s: %s" % (name, error.strerror or error), error.errno, name) from None
    if len(data) > MAX_TUNE_BYTES:
        raise TuneError("%s is too large to be a PSID tune" % name)
    return name, data


def check_image(name, image):
    """Raises TuneError, with the tools' message, for an image the player
    does not play."""
    if len(image) > MAX_TUNE_BYTES:
        raise TuneError("%s is too large to be a PSID tune" % name)
    magic = image[:4]
    if magic == b"RSID":
        raise TuneError("%s is an RSID tune: RSID tunes need a full C64 (interrupts, CIA timers), "
                        "which this player does not emulate" % name)
    if magic != b"PSID":
        raise TuneError('%s is not a PSID tune: it does not start with "PSID"' % name)
    header = _native.Header()
    if not lib.PlayerValidateImage(image, len(image)) or not lib.QuavetteReadHeader(image, len(image), header):
        raise TuneError("%s is not a PSID tune: too short for its header and data offset" % name)
    return header


def _sample_buffer(count):
    if numpy is not None:
        samples = numpy.empty(count, numpy.int16)
        return samples, samples.ctypes.data
    samples = array.array("h", [0]) * count
    return samples, samples.buffer_info()[0] if count else 0


def _writable_samples(out):
    """The samples an `out` buffer holds and a ctypes view keeping it
    exported while the engine writes into it."""
    try:
        view = memoryview(out)
    except TypeError:
        raise TypeError("out must be a buffer of signed 16-bit samples (a numpy int16 array, an "
                        "array('h'), a memoryview of format 'h'), not %s" % type(out).__name__) from None
    if view.readonly:
        raise TypeError("out must be writable")
    if view.format.lstrip("@=<") != "h" or (view.format.startswith("<") and sys.byteorder != "little"):
        raise TypeError("out must hold signed 16-bit samples in the machine's order, not format %r" % view.format)
    if not view.c_contiguous:
        raise TypeError("out must be contiguous")
    count = view.nbytes // 2
    if not count:
        return 0, None
    return count, (ctypes.c_char * view.nbytes).from_buffer(view.cast("B"))


class Tune:
    """A PSID tune with an engine of its own.

    Tune(source, machine="simple", chip=None, songlengths=None, name=None)

    source: a path (str or os.PathLike) or the image itself (bytes,
    bytearray, memoryview). machine: "simple" (the documented 6502, every
    song at 50 Hz) or "compatible" (undocumented opcodes, decimal mode, the
    CIA timer's rate, start song 0 as song 1), as quavette-render's
    --compatible. chip: the sound chip; this library has one model, so only
    None or "plain" (the same) is accepted unless the native library offers
    a choice (QuavetteEngineSetChip): then also "6581", "8580" and "auto"
    (the header's model); quavette.CHIPS lists what this library takes. songlengths: a SongLengths for this
    tune's lengths (default: the database of quavette.songlengths(), else
    the one under $HVSC_BASE). name: the tune's name in messages (default:
    the path, or "the image").

    Refusals raise TuneError with the tools' messages; a file that cannot
    be read raises TuneFileError, which is both a TuneError and an OSError.

    Songs are numbered from 1, as the tools and the header number them.
    A new Tune stands at sample 0 of its default song.

    Samples are 44100 Hz mono signed 16-bit, bit for bit what
    quavette-render writes: numpy int16 arrays when numpy can be imported,
    else array('h').

    Each Tune owns its engine, so Tunes render in parallel on threads (the
    native calls release the interpreter's lock); one Tune is used by one
    thread at a time (calls on it from several threads wait for each
    other).
    """

    def __init__(self, source, machine="simple", chip=None, songlengths=None, name=None):
        if isinstance(source, (bytes, bytearray, memoryview)):
            image = bytes(source)
            label, self.path = "the image", None
        else:
            try:
                path = os.fspath(source)
            except TypeError:
                raise TypeError("a Tune is made from a path or from the bytes of an image, not %s"
                                % type(source).__name__) from None
            label, image = _read_file(path)
            self.path = label
        self.name_in_messages = label if name is None else str(name)
        if machine not in _native.MACHINES:
            raise ValueError('machine is "simple" or "compatible", not %r' % (machine,))
        chip = "plain" if chip is None else chip
        if chip not in chips():
            raise ValueError("chip %r is not offered: this library takes %s" % (chip, ", ".join(map(repr, chips()))))
        if songlengths is not None and not isinstance(songlengths, SongLengths):
            raise TypeError("songlengths is a quavette.SongLengths (quavette.songlengths(path)), not %s"
                            % type(songlengths).__name__)
        header = check_image(self.name_in_messages, image)
        self.machine = machine
        self.chip = chip
        self._muted = 0
        self.image = image
        self.md5 = hashlib.md5(image).hexdigest()
        self._songlengths = songlengths
        self._lock = threading.Lock()
        self._scratch = None
        self._engine = _native.Engine()
        self._handle = self._engine.handle
        lib.QuavetteEngineSetMachine(self._handle, _native.MACHINES[machine])
        if _native.has("QuavetteEngineSetChip"):
            lib.QuavetteEngineSetChip(self._handle, _native.CHIPS[chip])
        if not lib.QuavetteEngineLoad(self._handle, image, len(image)):
            raise TuneError("%s is not a PSID tune: too short for its header and data offset" % self.name_in_messages)
        self._song = None
        self._set_header(header, lib.QuavetteEngineTuneInfo(self._handle).contents)

    def _set_header(self, h, info):
        self.header = Header(bytes(h.magic).decode("latin-1"), h.version, h.data_offset, h.load_address,
                             h.init_address, h.play_address, h.songs, h.start_song, h.speed, h.flags,
                             h.start_page, h.page_length, h.second_sid, h.third_sid)
        self.format = self.header.magic
        self.version = h.version
        #: Texts as the tools show them (see header_text).
        self.name = header_text(info.name)
        self.author = header_text(info.author)
        self.released = header_text(info.copyright)
        #: The songs the player can start: the low byte of the header's count.
        self.songs = info.song_count
        #: The song played when none is named, 1-based; a header's start
        #: song 0 is shown as song 1, as the tools show it (the engine
        #: starts it as loading does: see render's song).
        self.default_song = (h.start_song & 0xFF) or 1
        #: Where the data goes and the routines the engine calls: the load
        #: address from the data when the header gives 0, the play address
        #: found from the IRQ vector when the header gives 0.
        self.load_address = info.load_address
        self.init_address = info.init_address
        self.play_address = info.play_address
        self.data_size = info.data_size
        #: ("PAL",), ("NTSC",), both, or () when the header does not say
        #: (always for version 1).
        self.clocks = _flag_pair(h.flags >> 2, "PAL", "NTSC") if h.version >= 2 else ()
        #: ("6581",), ("8580",), both, or () when the header does not say.
        self.models = _flag_pair(h.flags >> 4, "6581", "8580") if h.version >= 2 else ()
        #: "PAL", "NTSC", "PAL and NTSC" or None: as quavette-render --info shows it.
        self.clock = " and ".join(self.clocks) or None

    copyright = property(lambda self: self.released, doc="The released (copyright) text.")

    def __repr__(self):
        return "<quavette.Tune %r by %r, %d song%s>" % (self.name, self.author, self.songs,
                                                        "" if self.songs == 1 else "s")

    def __reduce__(self):
        # A copy is a fresh load of the same image (for process pools): at
        # the default song's start.
        return (_rebuild, (self.image, self.machine, self.chip, self.name_in_messages))

    # ---- songs and lengths -------------------------------------------

    def speed(self, song):
        """"VBI" or "CIA": how the header says song (1-based) is timed."""
        index = self._song_index(song)
        return "CIA" if self.header.speed >> min(index, 31) & 1 else "VBI"

    def _song_index(self, song):
        try:
            number = operator.index(song)
        except TypeError:
            raise TypeError("a song is a number from 1 to %d, not %r" % (self.songs, song)) from None
        if not 1 <= number <= self.songs:
            raise ValueError("song %d is out of range: %s has %d song(s)" % (number, self.name_in_messages, self.songs))
        return number - 1

    def _database(self, songlengths):
        if songlengths is not None:
            return songlengths
        return self._songlengths if self._songlengths is not None else default_songlengths()

    def _known_length(self, number, songlengths=None):
        database = self._database(songlengths)
        lengths = database.samples(self.md5) if database is not None else None
        return lengths[number - 1] if lengths and number - 1 < len(lengths) and lengths[number - 1] else 0

    def length(self, song=None, songlengths=None):
        """The song's length in seconds from the song-length database (this
        Tune's, else quavette.songlengths()'s, else $HVSC_BASE's), or None
        when it is not listed (or listed as 0:00). song: 1-based, None for
        the song in play."""
        number = self.song if song is None else self._song_index(song) + 1
        samples = self._known_length(number, songlengths)
        return samples / SAMPLE_RATE if samples else None

    def _end(self, number):
        return self._known_length(number) or DEFAULT_END

    # ---- the engine ---------------------------------------------------

    def _restart(self, song):
        # The song from its beginning: without a song, a fresh load starts
        # the default one as loading does (and as quavette-render without
        # -s does); else the song is started on the loaded tune.
        if song is None:
            lib.QuavetteEngineLoad(self._handle, self.image, len(self.image))
        elif not lib.QuavetteEngineStartSong(self._handle, song - 1):
            raise ValueError("song %d is out of range: %s has %d song(s)" % (song, self.name_in_messages, self.songs))
        self._song = song

    def _song_number(self, song):
        # None: the song in play, which is None itself while it is the
        # default song as loading started it.
        return self._song if song is None else self._song_index(song) + 1

    def _render_into(self, address, count):
        done = 0
        while done < count:
            take = min(_CHUNK, count - done)
            lib.QuavetteEngineRender(self._handle, ctypes.c_void_p(address + done * 2), take)
            done += take

    def _skip(self, count):
        if self._scratch is None:
            self._scratch = (ctypes.c_int16 * FRAME_SAMPLES)()
        address = ctypes.addressof(self._scratch)
        while count > 0:
            take = min(FRAME_SAMPLES, count)
            lib.QuavetteEngineRender(self._handle, address, take)
            count -= take

    def _check_span(self, begin, count):
        if begin + count > MAX_SONG_SAMPLE:
            raise ValueError("%s: %s from %s is past the engine's reach of 2^32 - 1 samples"
                             % (self.name_in_messages, format_time(count), format_time(begin)))

    def start(self, song=None):
        """Starts song (1-based; None: the song in play again) from its
        beginning: position 0. It is then the song in play, that render,
        blocks, seek, writes and frames work on when given no song."""
        number = self._song_number(song)
        with self._lock:
            self._restart(number)

    @property
    def song(self):
        """The song in play, 1-based: the default song until another is
        started (by start, or by render, writes or frames with a song)."""
        return self.default_song if self._song is None else self._song

    @property
    def position(self):
        """Samples of the song in play rendered (or skipped) since it started."""
        with self._lock:
            return lib.QuavetteEnginePosition(self._handle)

    def seek(self, sample):
        """The next samples start at this sample of the song in play, exactly
        as if everything before it had been rendered (forwards the song is
        run on unstored; backwards it starts again and runs forwards)."""
        sample = operator.index(sample)
        if not 0 <= sample <= MAX_SONG_SAMPLE:
            raise ValueError("a sample of a song is from 0 to 2^32 - 1, not %d" % sample)
        with self._lock:
            lib.QuavetteEngineSeek(self._handle, sample)

    def render(self, seconds=None, song=None, start=0.0, out=None):
        """Renders `seconds` of song from `start`: exactly what
        quavette-render -s SONG -b START -t SECONDS writes (mono).

        seconds, start: seconds (int, float, Decimal, Fraction) or a text
        [[h:]m:]s[.fff], rounded to the nearest sample. seconds None: to the
        song's end in the song-length database, else to 3:00 (as the tools
        do), or as many samples as `out` holds. song: 1-based, and from then
        on the song in play; None: the song in play (a new Tune's is its
        default song as loading starts it, which is quavette-render without
        -s: a header's start song 0 plays as the engine starts it). Each
        render starts the song afresh and reaches `start` by an exact seek,
        whatever was rendered before.

        Returns a numpy int16 array when numpy can be imported, else an
        array('h'); with `out` (any writable buffer of signed 16-bit samples:
        numpy int16, array('h'), memoryview 'h'), fills its first samples and
        returns it. Afterwards the song stands at start + the samples
        rendered, for blocks() to go on from."""
        out_count, out_view = _writable_samples(out) if out is not None else (None, None)
        number, begin, count = self._span(seconds, song, start, out_count)
        if out is None:
            result, address = _sample_buffer(count)
        else:
            result, address = out, ctypes.addressof(out_view) if out_view is not None else 0
        with self._lock:
            self._restart(number)
            if begin:
                lib.QuavetteEngineSeek(self._handle, begin)
            self._render_into(address, count)
        del out_view
        return result

    def _span(self, seconds, song, start, out_count=None):
        # The song, first sample and sample count of a render.
        number = self._song_number(song)
        begin = to_samples(start, "start")
        if seconds is None:
            if out_count is not None:
                count = out_count
            else:
                end = self._end(number or self.default_song)
                if begin >= end:
                    raise ValueError("%s: start %s is not before song %d's end at %s"
                                     % (self.name_in_messages, format_time_exact(begin), number or self.default_song,
                                        format_time_exact(end)))
                count = end - begin
        else:
            count = to_samples(seconds, "seconds")
            if out_count is not None and count > out_count:
                raise ValueError("out holds %d samples, fewer than the %d asked for" % (out_count, count))
        self._check_span(begin, count)
        return number, begin, count

    def voices(self, seconds=None, song=None, start=0.0):
        """Renders as render() does and gives (mix, voices): mix the samples
        render() gives (the mute mask applied), voices each voice's own
        output before the mixer, its waveform times its envelope, scaled so
        that a voice at full level spans the 16-bit range whatever the
        volume, the filter and the mute mask (what an oscilloscope draws).

        voices is a numpy int16 array of shape (3, samples) when numpy can be
        imported, else a list of three array('h'). Needs a native library
        with QuavetteEngineRenderVoices."""
        if not _native.has("QuavetteEngineRenderVoices"):
            raise NotImplementedError("the native library %s has no per-voice render" % _native.LIBRARY_PATH)
        number, begin, count = self._span(seconds, song, start)
        voice_count = 3
        mix, mix_address = _sample_buffer(count)
        if numpy is not None:
            parts = numpy.empty((voice_count, count), numpy.int16)
            addresses = [parts.ctypes.data + v * count * 2 for v in range(voice_count)]
        else:
            parts = [_sample_buffer(count)[0] for _ in range(voice_count)]
            addresses = [p.buffer_info()[0] for p in parts]
        with self._lock:
            self._restart(number)
            if begin:
                lib.QuavetteEngineSeek(self._handle, begin)
            done = 0
            while done < count:
                take = min(_CHUNK, count - done)
                outputs = (ctypes.c_void_p * _native.VOICE_SLOTS)(*[a + done * 2 for a in addresses])
                lib.QuavetteEngineRenderVoices(self._handle, ctypes.c_void_p(mix_address + done * 2), outputs, take)
                done += take
        return mix, parts

    @property
    def muted(self):
        """The voices left out of the mix, as QuavetteEngineMuteVoices's mask
        (bit 0, 1, 2: voices 1, 2, 3). Set it to a mask or to a collection of
        voice numbers (1 to 3), e.g. tune.muted = {2, 3}; it holds from the
        next sample rendered, across songs. A muted voice still runs (it
        syncs and ring-modulates the next) and still has its own output in
        voices(). Needs a native library with QuavetteEngineMuteVoices."""
        return self._muted

    @muted.setter
    def muted(self, voices):
        if not _native.has("QuavetteEngineMuteVoices"):
            raise NotImplementedError("the native library %s cannot mute voices" % _native.LIBRARY_PATH)
        if isinstance(voices, bool):
            raise TypeError("muted is a mask or a collection of voice numbers, not %r" % voices)
        if isinstance(voices, int):
            if not 0 <= voices <= 7:
                raise ValueError("the mute mask of this chip's voices is from 0 to 7, not %d" % voices)
            mask = voices
        else:
            mask = 0
            for voice in voices:
                if isinstance(voice, bool) or not isinstance(voice, int) or not 1 <= voice <= 3:
                    raise ValueError("a voice is 1, 2 or 3, not %r" % (voice,))
                mask |= 1 << (voice - 1)
        with self._lock:
            lib.QuavetteEngineMuteVoices(self._handle, mask)
            self._muted = mask

    def blocks(self, size, seconds=None):
        """A generator of blocks of `size` samples of the song in play, from
        its position on (a new Tune: the default song from its start): to
        the song's end in the song-length database, else to 3:00, or for
        `seconds` from the position. The last block may be shorter. Each
        block is a new numpy int16 array (else array('h')); together they
        are the samples render() gives for the same span."""
        size = operator.index(size)
        if size < 1:
            raise ValueError("a block holds at least one sample, not %d" % size)
        with self._lock:
            position = lib.QuavetteEnginePosition(self._handle)
        if seconds is None:
            end = self._end(self.song)
        else:
            end = position + to_samples(seconds, "seconds")
            self._check_span(position, end - position)
        return self._blocks(size, end)

    def _blocks(self, size, end):
        while True:
            with self._lock:
                position = lib.QuavetteEnginePosition(self._handle)
                if position >= end:
                    return
                take = min(size, end - position)
                block, address = _sample_buffer(take)
                lib.QuavetteEngineRender(self._handle, address, take)
            yield block

    # ---- what the tune does with the chip ----------------------------

    @property
    def registers(self):
        """The sound chip's 25 writable registers ($D400-$D418), as the
        tune's writes have left them, as bytes."""
        with self._lock:
            return ctypes.string_at(lib.QuavetteEngineRegisters(self._handle), REGISTER_COUNT)

    @property
    def levels(self):
        """The envelope levels (0-255) of voices 1, 2 and 3 after the last
        sample rendered."""
        with self._lock:
            packed = lib.QuavetteEngineLevels(self._handle)
        return (packed & 0xFF, packed >> 8 & 0xFF, packed >> 16 & 0xFF)

    @property
    def warnings(self):
        """What the song in play has done so far that a listener should
        know: a list of the lines quavette-render prints as warnings."""
        w = _native.Warnings()
        with self._lock:
            lib.QuavetteEngineWarnings(self._handle, w)
        lines = []
        if w.start_song_zero:
            lines.append("the header's start song is 0, so init was given $FF; other players play song 1 "
                         "(-s 1 or --compatible)")
        if w.cia_timing_at_50hz:
            lines.append("the song asks for the CIA timer but plays at 50 Hz here, perhaps at the wrong tempo "
                         "(--compatible plays it at the timer's rate)")
        if w.undocumented_run:
            lines.append("undocumented 6502 opcodes ran as one-byte no-ops (%d executed; --compatible runs them "
                         "as a C64 does)" % w.undocumented_run)
        if w.calls_cut_off:
            line = "init or play never returned and was cut off at the instruction bound in %d %s" % (
                w.calls_cut_off, "call" if w.calls_cut_off == 1 else "calls")
            if w.undocumented_run:
                line += " (--compatible may let it return)"
            lines.append(line)
        return lines

    def _fixed_rate(self):
        # Every call 882 samples after the last: the simple machine, and a
        # song the header times by the frame. The engine's song is the
        # init routine's A.
        # Another chip than the plain one plays at the header's clock.
        if self.chip != "plain":
            return False
        song = lib.QuavetteEngineSong(self._handle)
        return self.machine == "simple" or not (self.header.speed >> min(song, 31) & 1)

    def _record(self, calls, song):
        """The writes, as tuples, of init and the first `calls` play calls
        of song from its start (calls None: of the song's span, as render
        without a length), and the number of calls that span holds."""
        if calls is not None:
            calls = operator.index(calls)
            if calls < 0:
                raise ValueError("calls is a number of play calls, not %d" % calls)
        number = self._song_number(song)
        rows = []
        append = rows.append

        def hook(_user, call, sample, chip, register, value):
            append((call, sample, chip, register, value))

        callback = _native.WriteHook(hook)
        with self._lock:
            lib.QuavetteEngineSetWriteHook(self._handle, callback, None)
            try:
                self._restart(number)
                fixed = self._fixed_rate()
                if calls is None:
                    span = self._end(number or self.default_song)
                    self._skip(span)
                    calls = (span - 1) // FRAME_SAMPLES + 1 if fixed else (rows[-1][0] + 1 if rows else 0)
                elif fixed:
                    # Call n runs before sample 882 n.
                    self._skip(FRAME_SAMPLES * (calls - 1) + 1 if calls else 0)
                else:
                    # The timer sets the rate: on until a later call writes,
                    # or until no call can be still to come.
                    bound = _LONGEST_CALL_GAP * calls + FRAME_SAMPLES
                    while lib.QuavetteEnginePosition(self._handle) < bound and not (rows and rows[-1][0] >= calls):
                        self._skip(FRAME_SAMPLES)
            finally:
                lib.QuavetteEngineSetWriteHook(self._handle, _native.WriteHook(), None)
        return [row for row in rows if row[0] < calls], calls

    def writes(self, calls=None, song=None):
        """The register writes of init and the first `calls` play calls of
        song (1-based; None: the song in play, as for render), from the
        song's start: the rows quavette-render --writes prints, as
        (call, sample, chip, reg, value). calls None: those of the span
        render() would give.

        Returns a numpy structured array (fields call, sample, chip, reg,
        value) when numpy can be imported, else a list of Write named tuples.
        The song is left where the recording stopped."""
        rows, _ = self._record(calls, song)
        if numpy is not None:
            return numpy.array(rows, dtype=WRITE_DTYPE)
        return [Write(*row) for row in rows]

    def frames(self, calls=None, song=None):
        """The sound chip's 25 registers after each of the first `calls` play
        calls of song (init's writes included in the first), one row of 25
        bytes per call: the form register-dump data sets use. calls and song
        as for writes().

        Returns a numpy uint8 array of shape (calls, 25) when numpy can be
        imported, else a list of 25-byte bytes objects."""
        rows, calls = self._record(calls, song)
        table = bytearray(calls * REGISTER_COUNT)
        state = bytearray(REGISTER_COUNT)  # a reset clears the chip
        done = 0
        for call, _sample, _chip, register, value in rows:
            while done < call:
                table[done * REGISTER_COUNT:(done + 1) * REGISTER_COUNT] = state
                done += 1
            if register < REGISTER_COUNT:
                state[register] = value
        while done < calls:
            table[done * REGISTER_COUNT:(done + 1) * REGISTER_COUNT] = state
            done += 1
        if numpy is not None:
            return numpy.frombuffer(table, numpy.uint8).reshape(calls, REGISTER_COUNT)
        return [bytes(table[i * REGISTER_COUNT:(i + 1) * REGISTER_COUNT]) for i in range(calls)]


def chips():
    """The chip= values this native library takes."""
    if _native.has("QuavetteEngineSetChip"):
        return tuple(_native.CHIPS)
    return ("plain",)


def _rebuild(image, machine, chip, name):
    return Tune(image, machine=machine, chip=chip, name=name)
