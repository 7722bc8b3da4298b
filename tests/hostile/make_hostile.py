#!/usr/bin/env python3
"""Writes the hostile image corpus: images/*.sid and INDEX, one line per
image saying what it attacks and what the player must do with it.

The images are checked in; run this after changing it:
    python3 tests/hostile/make_hostile.py [output folder]
(default: this folder). hostile_test.cpp asserts each outcome, and a ctest
checks that the checked-in files are what this script writes.

Every routine is hand-assembled; the comments give the address and the
instruction of each group of bytes.
"""
import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "python"))
import psid_image  # noqa: E402

IMAGES = []  # (file name, bytes, what it attacks and the expected outcome)


def image(name, data, about):
    IMAGES.append((name, bytes(data), about))


# Every image names its corpus unless it says otherwise.
TEXTS = dict(name=b"hostile", author=b"quavette tests", released=b"2026")


def header(**fields):
    """A PSID header: 0x76 bytes for version 1, 0x7C for version 2, whatever
    data offset it is given."""
    return psid_image.header(**dict(TEXTS, **fields))


def psid(load, code, **fields):
    """A whole image: header, little-endian load address, tune data."""
    return psid_image.image(load, code, **dict(TEXTS, **fields))


# A plain tune that makes sound and whose play routine counts frames in
# $F0: the tune in play when the bad images below are offered.
GOOD_TONE = psid(0x1000, [
    0xA9, 0x0F,        # $1000 LDA #$0F
    0x8D, 0x18, 0xD4,  # $1002 STA $D418      volume 15
    0xA9, 0x09,        # $1005 LDA #$09
    0x8D, 0x05, 0xD4,  # $1007 STA $D405      attack 0, decay 9
    0xA9, 0xF0,        # $100A LDA #$F0
    0x8D, 0x06, 0xD4,  # $100C STA $D406      sustain 15
    0xA9, 0x20,        # $100F LDA #$20
    0x8D, 0x01, 0xD4,  # $1011 STA $D401      freq hi
    0xA9, 0x21,        # $1014 LDA #$21
    0x8D, 0x04, 0xD4,  # $1016 STA $D404      sawtooth, gate on
    0x60,              # $1019 RTS
    0xE6, 0xF0,        # $101A INC $F0        play: count the frame
    0xA5, 0xF0,        # $101C LDA $F0
    0x8D, 0x00, 0xD4,  # $101E STA $D400      freq lo follows the count
    0x60,              # $1021 RTS
], init=0x1000, play=0x101A)
image("good_tone.sid", GOOD_TONE,
      "well-formed reference tune; loads, plays a sawtooth, counts frames in $F0")

# ---------------------------------------------------------------- refused
# Each of these is shorter than the header (0x76 bytes) or than its data
# offset plus the two load-address bytes: refused, previous tune kept.

image("empty.sid", b"", "0 bytes; refused")
for cut, field in [(0x04, "magic"), (0x06, "version"), (0x08, "data offset"),
                   (0x0A, "load address field"), (0x0C, "init address"),
                   (0x0E, "play address"), (0x10, "songs"), (0x12, "start song"),
                   (0x16, "speed"), (0x36, "name"), (0x56, "author")]:
    image("cut_%02x_after_%s.sid" % (cut, field.replace(" ", "_")), GOOD_TONE[:cut],
          "cut right after the %s field (0x%02X bytes); refused" % (field, cut))
image("cut_75_inside_copyright.sid", GOOD_TONE[:0x75],
      "cut one byte before the end of the copyright text (0x75 bytes); refused")
image("cut_76_v2_at_v1_header_size.sid", GOOD_TONE[:0x76],
      "version 2 (offset 0x7C) cut at 0x76: whole v1 header, no load address; refused")
image("cut_7c_no_load_address.sid", GOOD_TONE[:0x7C],
      "cut at the data offset 0x7C: no load-address byte; refused")
image("cut_7d_half_load_address.sid", GOOD_TONE[:0x7D],
      "cut inside the load address (one of its two bytes); refused")
V1 = psid(0x1000, [0x60], version=1)                     # $1000 RTS
image("cut_77_v1_half_load_address.sid", V1[:0x77],
      "version 1 (offset 0x76) cut inside the load address (0x77 bytes); refused")
beyond = header(data_offset=0xFF) + bytes(0x100 - 0x7C)
image("offset_ff_beyond_image.sid", beyond[:0x100],
      "data offset 0xFF in a 0x100-byte image: load address past the end; refused")
far = header(data_offset=0xF0) + bytes(0x80 - 0x7C)
image("offset_f0_far_past_end.sid", far,
      "data offset 0xF0 in a 0x80-byte image; refused")

# ---------------------------------------------------------------- loaded
# Header and data that are odd but readable: loaded, with these fields.

at_end = bytearray(header(data_offset=0xFE) + bytes(0x100 - 0x7C))
at_end[0xFE:0x100] = (0x1000).to_bytes(2, "little")
image("offset_fe_load_address_at_end.sid", at_end,
      "data offset 0xFE, the load address is the image's last two bytes; "
      "loaded: load $1000, 0 data bytes")
image("offset_high_byte_set.sid", psid(0x1000, GOOD_TONE[0x7E:], data_offset=0x017C,
                                       init=0x1000, play=0x101A),
      "data offset 0x017C: only the low byte 0x7C counts; loads like good_tone.sid")
inside = bytearray(header(data_offset=0x00, init=0x2000, play=0x2000))
image("offset_00_inside_header.sid", inside,
      "data offset 0: load address from \"PS\" ($5350), the rest of the header is "
      "the data; loaded: 0x7A bytes at $5350, routines hit BRK")
image("no_data.sid", psid(0x1000, [], init=0x1000, play=0x1000),
      "load address and no data; loaded: data_size 0, memory all zero, "
      "init and play hit BRK, silence")
image("load_ffff_with_data.sid", psid(0xFFFF, [
    0x60,              # $FFFF RTS                init and play
    0xA9, 0x0F,        # (would be $0000) LDA #$0F  must not land in memory
    0x8D, 0x18, 0xD4,  # (would be $0002) STA $D418
    0x60,              #                  RTS
], init=0xFFFF, play=0xFFFF),
      "load address $FFFF with 7 data bytes; cut at $FFFF: 1 byte placed, "
      "nothing wraps to $0000")
image("load_f000_8k.sid", psid(0xF000, [0x60] + [0xEA] * 8191, init=0xF000, play=0xF000),
      "8192 data bytes at $F000; cut at $FFFF: 4096 bytes placed")
big = bytearray((i * 7 + 3) & 0xFF for i in range(0x10000)) + bytes([0xEE] * 100)
big[0x1000:0x1007] = [
    0xA9, 0x0F,        # $1000 LDA #$0F
    0x8D, 0x18, 0xD4,  # $1002 STA $D418
    0x60,              # $1005 RTS
    0x60,              # $1006 RTS                play
]
image("oversize_load_0000.sid", psid(0x0000, big, init=0x1000, play=0x1006),
      "65636 data bytes at $0000 (more than 64 KiB); cut to 65536: data_size 0 "
      "(modulo 65536), kept copy 65536 bytes, no 0xEE tail byte anywhere")
texts = psid(0x1000, [0x60], init=0x1000, play=0x1000,
             name=b"N" * 32, author=b"A" * 32, released=b"C" * 32)
image("texts_without_zero.sid", texts,
      "name, author and copyright use all 32 bytes, no zero byte; "
      "each shown as exactly 32 characters")
image("songs_256_start_0.sid", psid(0x1000, [
    0x85, 0xF0,        # $1000 STA $F0            keep the song index init got
    0x60,              # $1002 RTS
], init=0x1000, play=0x1002, songs=0x0100, start=0),
      "256 songs (song_count 0) and start song 0: init gets A = 255")
image("magic_not_psid.sid", psid(0x1000, GOOD_TONE[0x7E:], magic=b"XXXX",
                                 init=0x1000, play=0x101A),
      "magic \"XXXX\": the loader does not test it; loads and plays like good_tone.sid")

# ------------------------------------------------------ routine addresses

PLAY_COUNTS = [
    0xE6, 0xF0,        # $1000 INC $F0
    0x60,              # $1002 RTS
]
image("init_0000.sid", psid(0x1000, PLAY_COUNTS, init=0x0000, play=0x1000),
      "init address $0000: init runs no instruction (S ends at $FD); play counts frames")
image("init_0001.sid", psid(0x1000, PLAY_COUNTS, init=0x0001, play=0x1000),
      "init address $0001: init runs no instruction; play counts frames")
TONE_INIT = GOOD_TONE[0x7E:0x7E + 0x1A]  # $1000-$1019 of good_tone: set up a tone, RTS
image("play_0001.sid", psid(0x1000, TONE_INIT, init=0x1000, play=0x0001),
      "play address $0001: no play code ever runs; the tone init set up sounds on")
image("play_0000_vector_empty.sid", psid(0x1000, [
    0xE6, 0xF1,        # $1000 INC $F1            count init runs
] + list(TONE_INIT), init=0x1000, play=0x0000),
      "play address 0 and init leaves $0314/$0315 at 0: discovery finds 0, "
      "no play code runs, init ran twice at open, the tone sounds")
image("play_0000_vector_to_rom.sid", psid(0x1000, [
    0xA9, 0x0B,        # $1000 LDA #<$100B
    0x8D, 0x14, 0x03,  # $1002 STA $0314
    0xA9, 0x10,        # $1005 LDA #>$100B
    0x8D, 0x15, 0x03,  # $1007 STA $0315
    0x60,              # $100A RTS
    0xE6, 0xF0,        # $100B INC $F0            the handler counts frames
    0x4C, 0x31, 0xEA,  # $100D JMP $EA31          into the absent system ROM: BRK
], init=0x1000, play=0x0000),
      "play address 0, init installs a handler that ends by jumping to $EA31 "
      "(no ROM, a zero byte: BRK); play_address $100B, each frame returns at $0000")

# ------------------------------------------------- routines that never end

image("init_jumps_to_itself.sid", psid(0x1000, [
    0x4C, 0x00, 0x10,  # $1000 JMP $1000
    0xE6, 0xF0,        # $1003 INC $F0            play counts frames
    0x60,              # $1005 RTS
], init=0x1000, play=0x1003),
      "init is JMP to itself: cut off by the instruction bound at $1000; play still runs")
image("counting_loop.sid", psid(0x1000, [
    0x18,              # $1000 CLC                11 instructions per pass, no branch:
    0xA5, 0xF0,        # $1001 LDA $F0            the 24-bit count at $F0-$F2 tells
    0x69, 0x01,        # $1003 ADC #$01           exactly how many ran
    0x85, 0xF0,        # $1005 STA $F0
    0xA5, 0xF1,        # $1007 LDA $F1
    0x69, 0x00,        # $1009 ADC #$00
    0x85, 0xF1,        # $100B STA $F1
    0xA5, 0xF2,        # $100D LDA $F2
    0x69, 0x00,        # $100F ADC #$00
    0x85, 0xF2,        # $1011 STA $F2
    0x4C, 0x00, 0x10,  # $1013 JMP $1000
], init=0x1000, play=0x1000),
      "init and play loop for ever counting passes: every call stops after exactly "
      "the instruction bound, and the count goes on from call to call")
image("waits_for_sid_register.sid", psid(0x1000, [
    0xA9, 0xFF,        # $1000 LDA #$FF
    0x8D, 0x1B, 0xD4,  # $1002 STA $D41B          a store to OSC3 reaches no memory
    0xA9, 0x81,        # $1005 LDA #$81
    0x8D, 0x12, 0xD4,  # $1007 STA $D412          voice 3 noise, gate on
    0xAD, 0x1B, 0xD4,  # $100A LDA $D41B          wait for OSC3 to move: it reads
    0xF0, 0xFB,        # $100D BEQ $100A          plain memory, 0 for ever
    0x60,              # $100F RTS
    0xE6, 0xF0,        # $1010 INC $F0            play counts frames
    0x60,              # $1012 RTS
], init=0x1000, play=0x1010),
      "init waits for the sound chip's OSC3 register to change: cut off by the bound "
      "in its wait loop; play still runs")
image("jsr_recursion_endless.sid", psid(0x1000, [
    0x20, 0x00, 0x10,  # $1000 JSR $1000
    0xE6, 0xF0,        # $1003 INC $F0            play counts frames
    0x60,              # $1005 RTS
], init=0x1000, play=0x1003),
      "init calls itself with JSR for ever: S stops at $00, the stack page fills with "
      "$02/$10, cut off by the bound; play still runs and returns")
image("jsr_recursion_255_deep.sid", psid(0x1000, [
    0xCA,              # $1000 DEX                X from 0: 255 levels, then X = 0
    0xF0, 0x03,        # $1001 BEQ $1006
    0x20, 0x00, 0x10,  # $1003 JSR $1000
    0xE6, 0xF0,        # $1006 INC $F0            count each level that returns
    0x60,              # $1008 RTS
], init=0x1000, play=0x1000),
      "255 nested JSRs, 510 bytes of return addresses on a 256-byte page: S stops at "
      "$00, the first RTS pulls a mismatched pair ($0510) and meets BRK; call ends")

# ----------------------------------------------------------- stack abuse

image("pulls_past_01ff.sid", psid(0x1000, [
    0xA9, 0x77,        # $1000 LDA #$77
    0x85, 0xF0,        # $1002 STA $F0            overwritten below by what was pulled
    0xA0, 0x00,        # $1004 LDY #$00
    0x68,              # $1006 PLA                256 pulls from a stack of two bytes
    0x88,              # $1007 DEY
    0xD0, 0xFC,        # $1008 BNE $1006
    0x85, 0xF0,        # $100A STA $F0            what the last pull read
    0xBA,              # $100C TSX
    0x86, 0xF1,        # $100D STX $F1            where S stopped
    0x40,              # $100F RTI
], init=0x1000, play=0x1000),
      "256 PLAs on an empty stack: S stops at $FF, each pull reads the 0 at $01FF, "
      "the final RTI still returns")
image("pushes_past_0100.sid", psid(0x1000, [
    0xA9, 0x77,        # $1000 LDA #$77
    0x85, 0xF0,        # $1002 STA $F0            overwritten below by S
    0xA9, 0xAA,        # $1004 LDA #$AA
    0xA0, 0x00,        # $1006 LDY #$00
    0x48,              # $1008 PHA                256 pushes onto 254 free bytes
    0x88,              # $1009 DEY
    0xD0, 0xFC,        # $100A BNE $1008
    0xBA,              # $100C TSX
    0x86, 0xF0,        # $100D STX $F0            where S stopped
    0xA2, 0xFD,        # $100F LDX #$FD
    0x9A,              # $1011 TXS                back to the two pushed zero bytes
    0x60,              # $1012 RTS
], init=0x1000, play=0x1000),
      "256 PHAs: S stops at $00, $0100-$01FD hold $AA, nothing below the page is "
      "written; the routine resets S and returns")
image("stack_return_hijacked.sid", psid(0x1000, [
    0xA9, 0x10,        # $1000 LDA #$10
    0x8D, 0xFF, 0x01,  # $1002 STA $01FF          return address becomes $101F
    0xA9, 0x1F,        # $1005 LDA #$1F
    0x8D, 0xFE, 0x01,  # $1007 STA $01FE
    0x60,              # $100A RTS                to $1020
] + [0x00] * 0x15 + [
    0xE6, 0xF0,        # $1020 INC $F0
    0xA9, 0x00,        # $1022 LDA #$00
    0x8D, 0xFF, 0x01,  # $1024 STA $01FF          put the zero back
    0x60,              # $1027 RTS                pulls $01FF twice: $0001
], init=0x1000, play=0x1020),
      "init rewrites the return address on the stack page: runs $1020 once, "
      "which restores the zero byte and returns")
image("stack_page_filled_ff.sid", psid(0x1000, [
    0xA2, 0x00,        # $1000 LDX #$00
    0xA9, 0xFF,        # $1002 LDA #$FF
    0x9D, 0x00, 0x01,  # $1004 STA $0100,X
    0xE8,              # $1007 INX
    0xD0, 0xFA,        # $1008 BNE $1004
    0x60,              # $100A RTS                pulls $FFFF: PC wraps to $0000
    0xE6, 0xF0,        # $100B INC $F0            play counts frames
    0x60,              # $100D RTS
], init=0x1000, play=0x100B),
      "init fills the whole stack page with $FF: its RTS lands on $0000 and ends; "
      "play still returns normally")

# -------------------------------------------------------- odd code paths

image("self_modifying.sid", psid(0x1000, [
    0xA9, 0x60,        # $1000 LDA #$60
    0x8D, 0x08, 0x10,  # $1002 STA $1008          turn the JMP below into RTS
    0xE6, 0xF0,        # $1005 INC $F0
    0xEA,              # $1007 NOP
    0x4C, 0x08, 0x10,  # $1008 JMP $1008          replaced before it runs
    0xEE, 0x10, 0x10,  # $100B INC $1010          play: bump the next operand
    0xEA,              # $100E NOP
    0xA9, 0x00,        # $100F LDA #$00           operand counts frames
    0x8D, 0x01, 0xD4,  # $1011 STA $D401
    0x60,              # $1014 RTS
], init=0x1000, play=0x100B),
      "init overwrites an endless JMP with RTS just before reaching it and returns; "
      "play increments its own LDA operand each frame")
image("play_ends_with_rti.sid", psid(0x1000, [
    0x60,              # $1000 RTS                init
    0x38,              # $1001 SEC
    0xF8,              # $1002 SED
    0xE6, 0xF0,        # $1003 INC $F0
    0x40,              # $1005 RTI                returns like RTS, P kept
], init=0x1000, play=0x1001),
      "play ends with RTI: returns at $0001 with S $FF and P as the routine left it (C, D)")
image("undefined_opcodes.sid", psid(0x1000, [
    0x02, 0x12, 0x22, 0x32, 0x42, 0x52, 0x62, 0x72,  # $1000 JAM opcodes of a real chip
    0x92, 0xB2, 0xD2, 0xF2, 0x0B, 0x8B, 0xAB, 0xFF,  # $1008 and other undefined ones
    0xE6, 0xF0,        # $1010 INC $F0
    0x60,              # $1012 RTS
], init=0x1000, play=0x1000),
      "16 undefined opcodes (the JAMs that halt a real chip among them): each skipped "
      "as one byte, the routine goes on and returns")
image("runs_past_ffff.sid", psid(0xFFFB, [
    0xA9, 0x5A,        # $FFFB LDA #$5A
    0xEA,              # $FFFD NOP
    0xEA,              # $FFFE NOP
    0x8D,              # $FFFF STA $0000          operand bytes wrap to $0000/$0001
], init=0xFFFB, play=0x0001),
      "code at the top of memory: an STA whose operand wraps to $0000/$0001 stores "
      "$5A at $0000, PC goes on at $0002 and meets BRK")
image("addressing_wraps.sid", psid(0x1000, [
    0xA2, 0x02,        # $1000 LDX #$02
    0xA9, 0x5A,        # $1002 LDA #$5A
    0x95, 0xFF,        # $1004 STA $FF,X          zero page wraps: $0001
    0xA9, 0x00,        # $1006 LDA #$00
    0x85, 0xFF,        # $1008 STA $FF            pointer low at $FF
    0xA9, 0x20,        # $100A LDA #$20
    0x85, 0x00,        # $100C STA $00            pointer high at $00
    0xA0, 0x01,        # $100E LDY #$01
    0xA9, 0x77,        # $1010 LDA #$77
    0x91, 0xFF,        # $1012 STA ($FF),Y        pointer $2000 + 1: $2001
    0xA0, 0x03,        # $1014 LDY #$03
    0xA9, 0x66,        # $1016 LDA #$66
    0x99, 0xFF, 0xFF,  # $1018 STA $FFFF,Y        wraps to $0002
    0x60,              # $101B RTS
], init=0x1000, play=0x101B),
      "indexed and indirect addresses that wrap: $FF,X to $0001, ($FF),Y through "
      "$FF/$00 to $2001, $FFFF,Y to $0002")

image("filter_past_full_scale.sid", psid(0x1000, [
    0xA2, 0x14,        # $1000 LDX #$14           21 voice registers, top down
    0xBD, 0x20, 0x10,  # $1002 LDA $1020,X
    0x9D, 0x00, 0xD4,  # $1005 STA $D400,X
    0xCA,              # $1008 DEX
    0x10, 0xF7,        # $1009 BPL $1002
    0xA9, 0x08,        # $100B LDA #$08
    0x8D, 0x16, 0xD4,  # $100D STA $D416          cutoff hi
    0xA9, 0xF7,        # $1010 LDA #$F7
    0x8D, 0x17, 0xD4,  # $1012 STA $D417          resonance 15, all voices filtered
    0xA9, 0x7F,        # $1015 LDA #$7F
    0x8D, 0x18, 0xD4,  # $1017 STA $D418          low, band and high pass, volume 15
    0x60,              # $101A RTS                also the play routine
    0x00, 0x00, 0x00, 0x00, 0x00,                 # $101B
] + [0x00, 0x20, 0x00, 0x08, 0x41, 0x00, 0xF0] * 3,  # $1020 per voice: freq $2000,
    init=0x1000, play=0x101A),                       # pulse 50 %, gate, AD 0, S 15
      "three pulse voices through a resonant filter with all three modes: the mix "
      "runs past full scale; samples stop at 32767 and -32768 instead of wrapping")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else here
    folder = os.path.join(out, "images")
    os.makedirs(folder, exist_ok=True)
    index = []
    for name, data, about in IMAGES:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        index.append("%s: %s\n" % (name, about))
    with open(os.path.join(out, "INDEX"), "w") as f:
        f.write("# Hostile PSID images: one line each, what it attacks and what the player\n"
                "# does with it. Written by make_hostile.py; asserted by hostile_test.cpp.\n")
        f.writelines(index)


if __name__ == "__main__":
    main()
