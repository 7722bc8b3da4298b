#!/usr/bin/env python3
"""Writes the fuzzer's seed corpus: small, well-formed PSID images whose
init and play routines return, each reaching a different part of the
player (header versions, IRQ-vector discovery, every waveform, the filter,
the addressing modes, subroutines and the stack).

Run from anywhere: python3 fuzz/make_seeds.py [output folder]
(default: fuzz/seeds beside this script). The output is checked in.
"""
import os
import sys


sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "python"))
import psid_image  # noqa: E402


def psid(load, init, play, code, songs=1, start=1, version=2, name=b"seed",
         load_in_header=0):
    """A PSID image: the header, then the little-endian load address and the code."""
    return psid_image.image(load, code, version=version, init=init, play=play, songs=songs,
                            start=start, name=name, author=b"nobody", released=b"2026",
                            load_field=load_in_header)


SEEDS = {}

# Version 1: a sawtooth on voice 1 whose pitch climbs one step per frame.
SEEDS["v1_sawtooth.sid"] = psid(0x1000, 0x1000, 0x100B, [
    0xA9, 0x0F,        # $1000 LDA #$0F
    0x8D, 0x18, 0xD4,  # $1002 STA $D418      volume 15
    0xA9, 0x21,        # $1005 LDA #$21
    0x8D, 0x04, 0xD4,  # $1007 STA $D404      sawtooth, gate on
    0x60,              # $100A RTS
    0xEE, 0x01, 0xD4,  # $100B INC $D401      reads plain RAM (0), so the chip gets 1
    0xEE, 0x00, 0x11,  # $100E INC $1100
    0xAD, 0x00, 0x11,  # $1011 LDA $1100
    0x8D, 0x01, 0xD4,  # $1014 STA $D401      freq hi follows the counter
    0x60,              # $1017 RTS
], version=1)

# Version 2 with play address 0: init installs an IRQ handler at $0314;
# the handler ends with RTI and sweeps the filter cutoff.
SEEDS["v2_irq_vector_rti.sid"] = psid(0x2000, 0x2000, 0x0000, [
    0xA9, 0x12,        # $2000 LDA #<$2012
    0x8D, 0x14, 0x03,  # $2002 STA $0314
    0xA9, 0x20,        # $2005 LDA #>$2012
    0x8D, 0x15, 0x03,  # $2007 STA $0315
    0xA9, 0x5F,        # $200A LDA #$5F       highpass + lowpass, volume 15
    0x8D, 0x18, 0xD4,  # $200C STA $D418
    0xEA,              # $200F NOP
    0xEA,              # $2010 NOP
    0x60,              # $2011 RTS
    0xEE, 0x16, 0xD4,  # $2012 INC $D416      cutoff hi
    0xA9, 0xF1,        # $2015 LDA #$F1
    0x8D, 0x17, 0xD4,  # $2017 STA $D417
    0xA9, 0x41,        # $201A LDA #$41       pulse, gate on
    0x8D, 0x04, 0xD4,  # $201C STA $D404
    0xA9, 0x08,        # $201F LDA #$08
    0x8D, 0x03, 0xD4,  # $2021 STA $D403      pulse width hi
    0x40,              # $2024 RTI
])

# Three songs: init takes the song in A and copies a register table for
# it with indexed and indirect addressing; play calls a subroutine that
# pushes and pulls.
SEEDS["three_songs_tables.sid"] = psid(0x3000, 0x3000, 0x3018, [
    0x0A,              # $3000 ASL A          song x 8: offset of its table
    0x0A,              # $3001 ASL A
    0x0A,              # $3002 ASL A
    0xA8,              # $3003 TAY
    0xA2, 0x00,        # $3004 LDX #$00
    0xB9, 0x40, 0x30,  # $3006 LDA $3040,Y    table byte
    0x9D, 0x00, 0xD4,  # $3009 STA $D400,X    voice 1 registers 0-6
    0x9D, 0x07, 0xD4,  # $300C STA $D407,X    voice 2 the same
    0xC8,              # $300F INY
    0xE8,              # $3010 INX
    0xE0, 0x07,        # $3011 CPX #$07
    0xD0, 0xF1,        # $3013 BNE $3006
    0x8D, 0x18, 0xD4,  # $3015 STA $D418      the SR byte as volume; init falls into play
    0x20, 0x1C, 0x30,  # $3018 JSR $301C      (play enters here)
    0x60,              # $301B RTS
    0x48,              # $301C PHA
    0x08,              # $301D PHP
    0xA9, 0x00,        # $301E LDA #<$D400
    0x85, 0xFB,        # $3020 STA $FB
    0xA9, 0xD4,        # $3022 LDA #>$D400
    0x85, 0xFC,        # $3024 STA $FC
    0xA0, 0x0B,        # $3026 LDY #$0B       $D400 + $0B: voice 2 control
    0xA5, 0xFD,        # $3028 LDA $FD
    0x69, 0x11,        # $302A ADC #$11       a running waveform selector
    0x85, 0xFD,        # $302C STA $FD
    0x29, 0xF7,        # $302E AND #$F7       never the test bit
    0x09, 0x01,        # $3030 ORA #$01       gate on
    0x91, 0xFB,        # $3032 STA ($FB),Y
    0x28,              # $3034 PLP
    0x68,              # $3035 PLA
    0x60,              # $3036 RTS
] + [0x00] * 9 + [
    # $3040: per song, freq lo/hi, pw lo/hi, control, AD, SR, volume
    0x00, 0x10, 0x00, 0x08, 0x41, 0x09, 0xA0, 0x0F,
    0x00, 0x20, 0x00, 0x04, 0x15, 0x00, 0xF0, 0x0F,   # triangle + ring mod
    0x00, 0x30, 0x00, 0x02, 0x83, 0x55, 0x55, 0x0F,   # noise + sync
], songs=3, start=2)

# Arithmetic and flags: SBC, ROL/ROR, BIT, CMP, decimal flag set (ignored),
# a read-modify-write on zero page, and self-modifying code (play stores
# into its own immediate operand).
SEEDS["arithmetic_selfmod.sid"] = psid(0x4000, 0x4000, 0x4003, [
    0xF8,              # $4000 SED            kept, arithmetic stays binary
    0x38,              # $4001 SEC
    0x60,              # $4002 RTS
    0xA9, 0x00,        # $4003 LDA #$00       operand rewritten each frame
    0x18,              # $4005 CLC
    0x69, 0x07,        # $4006 ADC #$07
    0x8D, 0x04, 0x40,  # $4008 STA $4004      into the LDA's operand
    0xE9, 0x03,        # $400B SBC #$03
    0x2A,              # $400D ROL A
    0x6A,              # $400E ROR A
    0x26, 0x10,        # $400F ROL $10
    0x66, 0x11,        # $4011 ROR $11
    0x24, 0x10,        # $4013 BIT $10
    0x50, 0x02,        # $4015 BVC $4019
    0xC6, 0x12,        # $4017 DEC $12
    0xC9, 0x80,        # $4019 CMP #$80
    0x90, 0x02,        # $401B BCC $401F
    0x4A,              # $401D LSR A
    0xEA,              # $401E NOP
    0x8D, 0x01, 0xD4,  # $401F STA $D401
    0xA9, 0x11,        # $4022 LDA #$11
    0x8D, 0x04, 0xD4,  # $4024 STA $D404      triangle, gate on
    0xA9, 0x0F,        # $4027 LDA #$0F
    0x8D, 0x18, 0xD4,  # $4029 STA $D418
    0x60,              # $402C RTS
], songs=1, start=1)

# Data at the top of memory: the last byte sits at $FFFF exactly.
SEEDS["top_of_memory.sid"] = psid(0xFFF8, 0xFFF8, 0xFFFF, [
    0xA9, 0x0F,        # $FFF8 LDA #$0F
    0x8D, 0x18, 0xD4,  # $FFFA STA $D418
    0x60,              # $FFFD RTS
    0x00,              # $FFFE BRK
    0x60,              # $FFFF RTS        play
])

# No data at all: only the two load-address bytes.
SEEDS["no_data.sid"] = psid(0x1000, 0x1000, 0x1000, [])

# The envelope's later stages: a sustain level raised while sustaining
# (frame 2), then the gate released down to the floor (frame 4), with
# voice 3 switched off in the mixer.
SEEDS["envelope_release.sid"] = psid(0x1000, 0x1000, 0x1015, [
    0xA9, 0x00,        # $1000 LDA #$00
    0x8D, 0x05, 0xD4,  # $1002 STA $D405      attack 0, decay 0
    0xA9, 0x80,        # $1005 LDA #$80
    0x8D, 0x06, 0xD4,  # $1007 STA $D406      sustain 8, release 0
    0xA9, 0x11,        # $100A LDA #$11
    0x8D, 0x04, 0xD4,  # $100C STA $D404      triangle, gate on
    0xA9, 0x8F,        # $100F LDA #$8F
    0x8D, 0x18, 0xD4,  # $1011 STA $D418      voice 3 off, volume 15
    0x60,              # $1014 RTS
    0xE6, 0xF0,        # $1015 INC $F0        play: count frames
    0xA5, 0xF0,        # $1017 LDA $F0
    0xC9, 0x02,        # $1019 CMP #$02
    0xD0, 0x05,        # $101B BNE $1022
    0xA9, 0xF0,        # $101D LDA #$F0
    0x8D, 0x06, 0xD4,  # $101F STA $D406      sustain 15
    0xA5, 0xF0,        # $1022 LDA $F0
    0xC9, 0x04,        # $1024 CMP #$04
    0xD0, 0x05,        # $1026 BNE $102D
    0xA9, 0x10,        # $1028 LDA #$10
    0x8D, 0x04, 0xD4,  # $102A STA $D404      gate off: release
    0x60,              # $102D RTS
])


# Version 4, three chips: the second at $D420 (an 8580 by its model bits),
# the third at $DE00; play reads OSC3 of the first chip's third voice into
# the second chip's pitch and counts the third chip's.
def three_chips():
    image = bytearray(psid(0x1000, 0x1000, 0x101E, [
        0xA9, 0x0F,        # $1000 LDA #$0F
        0x8D, 0x18, 0xD4,  # $1002 STA $D418      volume 15, each chip
        0x8D, 0x38, 0xD4,  # $1005 STA $D438
        0x8D, 0x18, 0xDE,  # $1008 STA $DE18
        0xA9, 0x21,        # $100B LDA #$21
        0x8D, 0x04, 0xD4,  # $100D STA $D404      sawtooth, gate on
        0x8D, 0x24, 0xD4,  # $1010 STA $D424
        0x8D, 0x04, 0xDE,  # $1013 STA $DE04
        0xA9, 0x81,        # $1016 LDA #$81
        0x8D, 0x12, 0xD4,  # $1018 STA $D412      voice 3: noise, gate on
        0x60,              # $101B RTS
        0xEA, 0xEA,        # $101C NOP NOP
        0xAD, 0x1B, 0xD4,  # $101E LDA $D41B      play: OSC3
        0x8D, 0x21, 0xD4,  # $1021 STA $D421      the second chip's pitch
        0xEE, 0x01, 0xDE,  # $1024 INC $DE01      the third chip's, counted in its page
        0x60,              # $1027 RTS
    ], version=4))
    image[0x76:0x7C] = bytes([0x00, 0x94, 0x00, 0x00, 0x42, 0xE0])  # PAL, 6581, second 8580
    return bytes(image)


SEEDS["v4_three_chips.sid"] = three_chips()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "seeds")
    os.makedirs(out, exist_ok=True)
    for name, image in sorted(SEEDS.items()):
        with open(os.path.join(out, name), "wb") as f:
            f.write(image)


if __name__ == "__main__":
    main()
