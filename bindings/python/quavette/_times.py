"""Times as the tools read and show them, held as counts of samples.

A text time is `[[h:]m:]s[.fff]` and is read in exact integer arithmetic,
so "2.25" is 99225 samples everywhere; a number of seconds is rounded to
the nearest sample, halves up, from its decimal form (2.25 and "2.25" are
the same count).
"""

import decimal
import fractions
import numbers

SAMPLE_RATE = 44100
# The engine counts a song's samples in 32 bits.
MAX_SONG_SAMPLE = 0xFFFFFFFF
_MAX_FIELD_DIGITS = 9


def _digits(text):
    if not text or len(text) > _MAX_FIELD_DIGITS or not all("0" <= c <= "9" for c in text):
        return None
    return int(text)


def parse_time(text):
    """The samples of a `[[h:]m:]s[.fff]` text, or None when it is not one."""
    fields = text.split(":")
    if len(fields) > 3:
        return None
    last = fields[-1]
    fraction = 0
    dot = last.find(".")
    if dot >= 0:
        digits = _digits(last[dot + 1:])
        if digits is None:
            return None
        scale = 10 ** (len(last) - dot - 1)
        fraction = (digits * SAMPLE_RATE * 2 + scale) // (scale * 2)
        last = last[:dot]
    seconds = 0
    for i, field in enumerate(fields):
        value = _digits(last if i + 1 == len(fields) else field)
        if value is None or (i > 0 and value >= 60):
            return None
        seconds = seconds * 60 + value
    return seconds * SAMPLE_RATE + fraction


def to_samples(value, what):
    """A time given as seconds (int, float, Decimal, Fraction) or as a text
    `[[h:]m:]s[.fff]`, as a whole number of samples."""
    if isinstance(value, str):
        samples = parse_time(value)
        if samples is None:
            raise ValueError('%s needs a time as [[h:]m:]s[.fff] or seconds, not "%s"' % (what, value))
        return samples
    if isinstance(value, bool) or not isinstance(value, (numbers.Real, decimal.Decimal)):
        raise TypeError("%s is a time in seconds or a text [[h:]m:]s[.fff], not %r" % (what, value))
    if isinstance(value, numbers.Integral):
        exact = fractions.Fraction(int(value))
    elif isinstance(value, fractions.Fraction):
        exact = value
    else:
        # The decimal form of a float is what its writer meant: 0.005 is
        # 220.5 samples and rounds up, as the text "0.005" does.
        number = value if isinstance(value, decimal.Decimal) else decimal.Decimal(repr(float(value)))
        if not number.is_finite():
            raise ValueError("%s must be a finite time, not %r" % (what, value))
        exact = fractions.Fraction(number)
    if exact < 0:
        raise ValueError("%s must not be negative, not %r" % (what, value))
    scaled = exact * SAMPLE_RATE
    return int((scaled * 2 + 1) // 2)


def format_time(samples):
    """m:ss, or h:mm:ss from an hour on; whole seconds."""
    seconds = samples // SAMPLE_RATE
    if seconds >= 3600:
        return "%d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)
    return "%d:%02d" % (seconds // 60, seconds % 60)


def format_time_exact(samples):
    """As format_time, with .fff when the time is not a whole second."""
    ms = (samples * 1000 * 2 + SAMPLE_RATE) // (SAMPLE_RATE * 2)
    whole = format_time(ms // 1000 * SAMPLE_RATE)
    return whole if ms % 1000 == 0 else "%s.%03d" % (whole, ms % 1000)
