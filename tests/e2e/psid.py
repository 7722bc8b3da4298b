#!/usr/bin/env python3
"""The tunes the demo's end-to-end tests play, built byte by byte."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "python"))
import psid_image  # noqa: E402


# init: A = song index. Counter $FB starts at the song's own pitch, eight
# steps per song, and the pitch keeps every one of the counter's six low
# bits, so songs 1 to 8 differ from their first frame block on: a state
# table row that finds a song's first block has found that song.
#   $1000 JMP $1006        4C 06 10
#   $1003 JMP $101B        4C 1B 10
#   $1006 ASL A            0A
#         ASL A            0A
#         ASL A            0A
#         STA $FB          85 FB
#         LDA #$0F         A9 0F      volume 15
#         STA $D418        8D 18 D4
#         LDA #$F0         A9 F0      sustain 15, release 0
#         STA $D406        8D 06 D4
#         LDA #$21         A9 21      sawtooth, gate on
#         STA $D404        8D 04 D4
#         RTS              60
# play: one step of a slow rising sweep.
#   $101B INC $FB          E6 FB
#         LDA $FB          A5 FB
#         AND #$3F         29 3F
#         ORA #$40         09 40      above the six bits: hides none of them
#         STA $D401        8D 01 D4   frequency high byte
#         RTS              60
SWEEP_CODE = bytes([
    0x4C, 0x06, 0x10,
    0x4C, 0x1B, 0x10,
    0x0A, 0x0A, 0x0A, 0x85, 0xFB,
    0xA9, 0x0F, 0x8D, 0x18, 0xD4,
    0xA9, 0xF0, 0x8D, 0x06, 0xD4,
    0xA9, 0x21, 0x8D, 0x04, 0xD4,
    0x60,
    0xE6, 0xFB, 0xA5, 0xFB, 0x29, 0x3F, 0x09, 0x40, 0x8D, 0x01, 0xD4,
    0x60,
])


def sweep_tune(songs=1, start=1, **texts):
    return psid_image.image(0x1000, SWEEP_CODE, init=0x1000, play=0x1003,
                            songs=songs, start=start, **texts)
