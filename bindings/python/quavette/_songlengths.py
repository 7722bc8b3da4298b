"""Song-length databases in the Songlengths.md5 format that tune
collections ship:

    [Database]
    ; /MUSICIANS/X/Someone/Tune.sid
    0123456789abcdef0123456789abcdef=3:29 1:36.250 0:07

One line per tune file, keyed by the MD5 of the whole file, then one time
per song (m:ss or m:ss.fff; an attribute in parentheses after a time is
ignored). The file is untrusted: a line that does not read as a whole is
skipped, as the tools skip it.
"""

import collections.abc
import os
import stat
import threading
import warnings

from ._times import SAMPLE_RATE, parse_time

# The full database of a large collection is a few megabytes.
_MAX_DATABASE_BYTES = 64 * 1024 * 1024
_HEX = frozenset("0123456789abcdef")


class SongLengthsError(OSError):
    """A song-length database that cannot be read: the tools' message, and
    the errno of the failure where there is one."""

    def __init__(self, message, errno, filename):
        super().__init__(message)
        self.message, self.errno, self.filename = message, errno, filename

    def __str__(self):
        return self.message


def _length_token(token):
    # "3:29", "1:36.250", "3:29(G)"; database times always have a minute field.
    open_at = token.find("(")
    if open_at >= 0:
        if not token.endswith(")"):
            return None
        token = token[:open_at]
    return parse_time(token) if ":" in token else None


def _split_blanks(text):
    return [t for t in text.replace("\t", " ").split(" ") if t]


class SongLengths(collections.abc.Mapping):
    """A song-length database: a mapping from a tune file's MD5 (hex, any
    case) to its songs' lengths in seconds, in song order (0.0 where the
    database gives 0:00, which counts as not known)."""

    def __init__(self, text="", path=None):
        self.path = path
        self._entries = {}
        self.parse(text)

    @classmethod
    def load(cls, path):
        """Reads a database file; OSError with the tools' message when it
        cannot be read or is too large to be one."""
        path = os.fsdecode(os.fspath(path))
        # As the tools read it: opened without waiting (a pipe with no
        # writer would hold the open up), and a regular file only.
        try:
            fd = os.open(path, os.O_RDONLY | getattr(os, "O_NONBLOCK", 0) | getattr(os, "O_BINARY", 0))
        except OSError as error:
            raise SongLengthsError("cannot open %s: %s" % (path, error.strerror or error), error.errno,
                                   path) from None
        try:
            if not stat.S_ISREG(os.fstat(fd).st_mode):
                raise SongLengthsError("cannot read %s: not a regular file" % path, None, path)
            if hasattr(os, "set_blocking"):
                os.set_blocking(fd, True)
            with os.fdopen(fd, "rb") as f:
                fd = None
                data = f.read(_MAX_DATABASE_BYTES + 1)
        except SongLengthsError:
            raise
        except OSError as error:
            raise SongLengthsError("cannot read %s: %s" % (path, error.strerror or error), error.errno,
                                   path) from None
        finally:
            if fd is not None:
                os.close(fd)
        if len(data) > _MAX_DATABASE_BYTES:
            raise SongLengthsError("%s is too large to be a song-length database" % path, None, path)
        return cls(data.decode("latin-1"), path)

    def parse(self, text):
        """Adds the entries of a database's text; the first line for an MD5 wins."""
        for line in text.split("\n"):
            if line.endswith("\r"):
                line = line[:-1]
            self._parse_line(line)

    def _parse_line(self, line):
        if not line or line[0] in ";[":
            return
        key, equals, rest = line.partition("=")
        if not equals:
            return
        key = key.lower()
        if len(key) != 32 or not _HEX.issuperset(key) or key in self._entries:
            return
        lengths = []
        for token in _split_blanks(rest):
            samples = _length_token(token)
            if samples is None:
                return
            lengths.append(samples)
        if lengths:
            self._entries[key] = tuple(lengths)

    def samples(self, md5):
        """The songs' lengths in samples, or None when the tune is not listed."""
        return self._entries.get(md5.lower())

    def __getitem__(self, md5):
        lengths = self._entries[md5.lower()]
        return tuple(n / SAMPLE_RATE for n in lengths)

    def __iter__(self):
        return iter(self._entries)

    def __len__(self):
        return len(self._entries)

    def __repr__(self):
        return "<quavette.SongLengths %s: %d tunes>" % (self.path or "(text)", len(self))


def collection_path():
    """$HVSC_BASE/DOCUMENTS/Songlengths.md5 when HVSC_BASE is set, else None."""
    base = os.environ.get("HVSC_BASE")
    if not base:
        return None
    return os.path.join(base, "DOCUMENTS", "Songlengths.md5")


_lock = threading.Lock()
_default = None
_default_chosen = False


def songlengths(path=None):
    """Loads a song-length database and makes it the one Tune.length and
    Tune.render use for tunes that were given none.

    path: the database file; None for the collection's own under
    $HVSC_BASE (DOCUMENTS/Songlengths.md5). Returns the SongLengths, or
    None when no path is given and HVSC_BASE is not set. OSError when the
    file cannot be read."""
    global _default, _default_chosen
    if path is None:
        path = collection_path()
    database = SongLengths.load(path) if path is not None else None
    with _lock:
        _default, _default_chosen = database, True
    return database


def default_songlengths():
    """The database set by songlengths(); until then, once, the
    collection's own under HVSC_BASE (a warning when it cannot be read, and
    no lengths, as the tools go on without them)."""
    global _default, _default_chosen
    with _lock:
        if _default_chosen:
            return _default
        path = collection_path()
        database = None
        if path is not None:
            try:
                database = SongLengths.load(path)
            except OSError as error:
                warnings.warn("%s (named by HVSC_BASE); going on without song lengths" % error, stacklevel=3)
        _default, _default_chosen = database, True
        return database
