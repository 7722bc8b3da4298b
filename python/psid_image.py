"""PSID images, byte by byte: the one writer of the format for the tests,
the fuzzer's seeds and the built-in tune.

An image is a header, then the data block: the load address, low byte
first, and the tune's bytes. Header words are big-endian. A version 1
header is 0x76 bytes long; version 2 adds the flags, the start page, the
page length and a reserved word (0x7C bytes), all left 0 here.

Every field can be given any value the format can hold, so that the
hostile corpus can lie about sizes and offsets; nothing is checked beyond
what fits in its bytes.
"""

HEADER_V1 = 0x76
HEADER_V2 = 0x7C
TEXT_FIELD = 32      # name, author, released: Latin-1, zero-padded, no zero needed when full


def header_size(version):
    return HEADER_V1 if version == 1 else HEADER_V2


def text_field(text):
    """A 32-byte text field; text is bytes or a str of Latin-1 characters."""
    raw = text.encode("latin-1") if isinstance(text, str) else bytes(text)
    if len(raw) > TEXT_FIELD:
        raise ValueError("%r is longer than a %d-byte text field" % (raw, TEXT_FIELD))
    return raw + bytes(TEXT_FIELD - len(raw))


def header(version=2, data_offset=None, load_field=0, init=0x1000, play=0x1003, songs=1,
           start=1, speed=0, name=b"", author=b"", released=b"", magic=b"PSID"):
    """The header alone, as long as its version's; data_offset is only the
    field (by default the header's own length)."""
    if data_offset is None:
        data_offset = header_size(version)
    if len(magic) != 4:
        raise ValueError("the magic is 4 bytes")
    h = bytearray(magic)
    for word in (version, data_offset, load_field, init, play, songs, start):
        h += word.to_bytes(2, "big")
    h += speed.to_bytes(4, "big")
    for text in (name, author, released):
        h += text_field(text)
    return h + bytes(header_size(version) - len(h))


def image(load, data=b"", **fields):
    """A whole image: the header with the given fields, then the load
    address (little-endian) and the data."""
    return bytes(header(**fields)) + load.to_bytes(2, "little") + bytes(data)
