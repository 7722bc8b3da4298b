; The three songs of Quavette's built-in tune, in the driver's data format
; (see README.md in this folder for the full description).
;
;   song 1  "Opening"  C major, 125 bpm, 36 bars, loops: lead, bass,
;                      arpeggio chords with kick and snare between them;
;                      a saw takes the lead's second A section, and the
;                      bass goes through the filter in the break
;   song 2  "Dusk"     D minor, 75 bpm, 20 bars, loops: a slow lead with a
;                      pulse-width sweep, a saw bass through the resonant
;                      low-pass whose cutoff falls from every bass note,
;                      broken chords with their own pulse-width sweep
;   song 3  "Sparks"   A minor, 150 bpm, 14 bars, loops: a ring-modulated
;                      bell, then a hard-synced lead over a pulse bass

SONG_COUNT = 3

songs   .word song1, song2, song3

; Song record: speed (frames per tick), volume, RES/FILT, filter outputs
; (MODE/VOL high nibble), FC HI, 0, then the order lists of voice 1, 2, 3.
song1   .byte 6, 15, $00, $00, $00, 0
        .word s1_voice1, s1_voice2, s1_voice3
song2   .byte 10, 15, $f2, $10, $20, 0
        .word s2_voice1, s2_voice2, s2_voice3
song3   .byte 5, 15, $00, $00, $00, 0
        .word s3_voice1, s3_voice2, s3_voice3

; --- Instruments: 16 bytes each, numbered from 0 in this order.

INST_WAVE        = 0    ; wave-table index of the first entry
INST_AD          = 1    ; ATTACK/DECAY
INST_SR          = 2    ; SUSTAIN/RELEASE
INST_PW          = 3    ; pulse width / 16 at note start; 0 keeps the running width
INST_PW_SWEEP    = 4    ; pulse-width change per frame, bounced between $200 and $e00
INST_VIB_DELAY   = 5    ; frames before the vibrato starts
INST_VIB         = 6    ; high nibble: frames per quarter cycle (0 = none);
                        ; low nibble: depth, the semitone step halved n times
INST_GATE        = 7    ; frames the gate stays open; 0 = until the next note or rest
INST_CUTOFF      = 8    ; FC HI at note start; 0 leaves the filter alone
INST_CUT_SWEEP   = 9    ; signed cutoff change per frame, 1/32 FC HI
INST_CUT_END     = 10   ; FC HI where the sweep stops
INST_RES_FILT    = 11   ; RES/FILT written at note start
INST_FILTER_MODE = 12   ; filter outputs written at note start

lead1   = 0
bass1   = 1
arp_maj = 2
arp_min = 3
kick    = 4
snare   = 5
lead2   = 6
bass2   = 7
pad2    = 8
bell3   = 9
sync3   = 10
tri3    = 11
bass3   = 12
lead1_saw = 13
bass1_wah = 14

instruments
;              wave      AD   SR   PW   PWs  vdl  vib  gate cut  cswp cend rflt mode
        .byte w_pulse,  $09, $a8, $30, $20,  12, $24,   0,   0,   0,   0,   0,   0, 0, 0, 0 ; lead1
        .byte w_pulse,  $08, $66, $50,   0,   0,   0,   9, $40,   0, $40, $00, $00, 0, 0, 0 ; bass1
        .byte w_arp_maj,$04, $66, $40, $10,   0,   0,   8,   0,   0,   0,   0,   0, 0, 0, 0 ; arp_maj
        .byte w_arp_min,$04, $66, $40, $10,   0,   0,   8,   0,   0,   0,   0,   0, 0, 0, 0 ; arp_min
        .byte w_kick,   $08, $04, $80,   0,   0,   0,   4,   0,   0,   0,   0,   0, 0, 0, 0 ; kick
        .byte w_snare,  $09, $05, $80,   0,   0,   0,   4,   0,   0,   0,   0,   0, 0, 0, 0 ; snare
        .byte w_pulse,  $5a, $b8,   0,   6,  20, $34,   0,   0,   0,   0,   0,   0, 0, 0, 0 ; lead2
        .byte w_saw,    $0a, $88,   0,   0,   0,   0,   0, $30, -20 & $ff, $06, $f2, $10, 0, 0, 0 ; bass2
        .byte w_pulse,  $24, $69,   0, $0c,   0,   0,   0,   0,   0,   0,   0,   0, 0, 0, 0 ; pad2
        .byte w_ring,   $09, $49,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0, 0, 0, 0 ; bell3
        .byte w_sync,   $0a, $a9,   0,   0,   6, $40,   0,   0,   0,   0,   0,   0, 0, 0, 0 ; sync3
        .byte w_tri,    $0a, $48,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0, 0, 0, 0 ; tri3
        .byte w_pulse,  $08, $76, $40, $10,   0,   0,   7,   0,   0,   0,   0,   0, 0, 0, 0 ; bass3
        .byte w_saw,    $09, $a8,   0,   0,  12, $24,   0,   0,   0,   0,   0,   0, 0, 0, 0 ; lead1_saw
        .byte w_saw,    $08, $66,   0,   0,   0,   0,   9, $28, -40 & $ff, $06, $c2, $10, 0, 0, 0 ; bass1_wah

; --- Wave table: (waveform, note) pairs, one per frame from the
; instrument's first entry; JUMP, index goes on at another entry. A note
; below ABS is added to the played note; ABS + note sounds that note.

wavetable
w_pulse = * - wavetable
        .byte $40, 0, JUMP, w_pulse
w_saw = * - wavetable
        .byte $20, 0, JUMP, w_saw
w_tri = * - wavetable
        .byte $10, 0, JUMP, w_tri
w_ring = * - wavetable                  ; triangle times voice 3's square
        .byte $14, 0, JUMP, w_ring
w_arp_maj = * - wavetable               ; root, major third, fifth: one a frame
        .byte $40, 0, $40, 4, $40, 7, JUMP, w_arp_maj
w_arp_min = * - wavetable
        .byte $40, 0, $40, 3, $40, 7, JUMP, w_arp_min
w_kick = * - wavetable                  ; a noise click, then a falling triangle
        .byte $80, ABS + a5, $10, ABS + c4, $10, ABS + f3, $10, ABS + c3
        .byte $10, ABS + g2, $10, ABS + d2
_kick_end
        .byte $10, ABS + a1, JUMP, _kick_end - wavetable
w_snare = * - wavetable                 ; noise with a pulse thump in its second frame
        .byte $80, ABS + g6, $40, ABS + c4, $80, ABS + e6, $80, ABS + d6
_snare_end
        .byte $80, ABS + c6, JUMP, _snare_end - wavetable
w_sync = * - wavetable                  ; saw synced to voice 1, rising above it
        .byte $22, 5, $22, 8, $22, 11, $22, 14, $22, 17
_sync_end
        .byte $22, 19, JUMP, _sync_end - wavetable
        .cerror * - wavetable > 256, "wave table too long"

; --- Song 1 "Opening". Speed 6: a tick is a sixteenth, a bar 16 ticks.
; Chords are transposes of patterns written in C: G +7/-5, Am +9/-3,
; F +5/-7, Em +4/-8 (bass / chords).

s1_voice1
        .word s1_lead_rest, s1_lead_a, s1_lead_b, s1_use_lead_saw, s1_lead_a
        .word s1_lead_break, s1_lead_build
        .word LOOP, s1_voice1

s1_voice2
        .word TR + 0, s1_bass, TR + 7, s1_bass, TR + 9, s1_bass, TR + 5, s1_bass
        .word TR + 0, s1_bass, TR + 7, s1_bass, TR + 9, s1_bass, TR + 5, s1_bass
        .word TR + 0, s1_bass, TR + 7, s1_bass, TR + 9, s1_bass, TR + 5, s1_bass
        .word TR + 5, s1_bass, TR + 7, s1_bass, TR + 4, s1_bass, TR + 9, s1_bass
        .word TR + 5, s1_bass, TR + 7, s1_bass, TR + 0, s1_bass, TR + 0, s1_bass
        .word TR + 0, s1_bass, TR + 7, s1_bass, TR + 9, s1_bass, TR + 5, s1_bass
        .word TR + 0, s1_bass, TR + 7, s1_bass, TR + 9, s1_bass, TR + 5, s1_bass
        .word TR + 0, s1_bass_wah, TR + 7, s1_bass_wah, TR + 9, s1_bass_wah, TR + 5, s1_bass_wah
        .word TR + 5, s1_bass, TR + 7, s1_bass, TR + 5, s1_bass, TR + 7, s1_bass
        .word LOOP, s1_voice2

s1_voice3
        .word TR + 0, s1_beat_maj, TR - 5, s1_beat_maj, TR - 3, s1_beat_min, TR - 7, s1_fill_maj
        .word TR + 0, s1_beat_maj, TR - 5, s1_beat_maj, TR - 3, s1_beat_min, TR - 7, s1_beat_maj
        .word TR + 0, s1_beat_maj, TR - 5, s1_beat_maj, TR - 3, s1_beat_min, TR - 7, s1_fill_maj
        .word TR - 7, s1_beat_maj, TR - 5, s1_beat_maj, TR - 8, s1_beat_min, TR - 3, s1_beat_min
        .word TR - 7, s1_beat_maj, TR - 5, s1_beat_maj, TR + 0, s1_beat_maj, TR + 0, s1_fill_maj
        .word TR + 0, s1_beat_maj, TR - 5, s1_beat_maj, TR - 3, s1_beat_min, TR - 7, s1_beat_maj
        .word TR + 0, s1_beat_maj, TR - 5, s1_beat_maj, TR - 3, s1_beat_min, TR - 7, s1_fill_maj
        .word TR + 0, s1_beat_maj, TR - 5, s1_beat_maj, TR - 3, s1_beat_min, TR - 7, s1_beat_maj
        .word TR - 7, s1_beat_maj, TR - 5, s1_beat_maj, TR - 7, s1_beat_maj, TR - 5, s1_fill_maj
        .word LOOP, s1_voice3

s1_lead_rest                            ; intro: four bars without the lead
        .byte INS + lead1, DUR + 32, REST, REST, END

s1_use_lead_saw                         ; the second time through, a saw plays the lead
        .byte INS + lead1_saw, END

s1_lead_a                               ; C G Am F C G Am F, on the lead the voice has
        .byte DUR + 2, g4, e4, g4, DUR + 6, c5, DUR + 2, b4, c5
        .byte DUR + 4, d5, DUR + 2, b4, a4, DUR + 8, g4
        .byte DUR + 2, e4, a4, c5, DUR + 6, e5, DUR + 2, d5, c5
        .byte DUR + 4, c5, DUR + 2, a4, f4, DUR + 8, a4
        .byte DUR + 2, g4, e4, g4, DUR + 6, c5, DUR + 2, b4, c5
        .byte DUR + 4, d5, DUR + 2, e5, f5, DUR + 8, g5
        .byte DUR + 4, e5, DUR + 2, c5, a4, DUR + 4, b4, c5
        .byte DUR + 6, c5, DUR + 2, a4, DUR + 8, g4
        .byte END

s1_lead_b                               ; F G Em Am F G C C
        .byte INS + lead1
        .byte DUR + 8, a4, DUR + 4, c5, a4
        .byte DUR + 8, b4, DUR + 4, d5, b4
        .byte DUR + 4, g4, b4, DUR + 8, e5
        .byte DUR + 8, c5, DUR + 4, b4, a4
        .byte DUR + 4, f4, a4, c5, f5
        .byte DUR + 4, e5, d5, b4, g4
        .byte DUR + 16, c5
        .byte DUR + 2, e4, g4, c5, e5, DUR + 8, d5
        .byte END

s1_lead_break                           ; C G Am F: long notes
        .byte INS + lead1
        .byte DUR + 16, e5, d5, c5, DUR + 8, c5, a4
        .byte END

s1_lead_build                           ; F G F G: rising into the start
        .byte INS + lead1
        .byte DUR + 8, a4, c5, b4, d5, c5, f5, d5, g5
        .byte END

s1_bass                                 ; one bar of eighths on the root; filter off
        .byte INS + bass1, DUR + 2, c2, c2, c3, c2, g2, c2, c3, g2
        .byte END

s1_bass_wah                             ; the same through a closing resonant low-pass
        .byte INS + bass1_wah, DUR + 2, c2, c2, c3, c2, g2, c2, c3, g2
        .byte END

s1_beat_maj                             ; kick and snare with chord stabs between
        .byte DUR + 2
        .byte INS + kick, c4, INS + arp_maj, c4, INS + snare, c4, INS + arp_maj, c4
        .byte INS + kick, c4, INS + arp_maj, c4, INS + snare, c4, INS + arp_maj, c4
        .byte END

s1_beat_min
        .byte DUR + 2
        .byte INS + kick, c4, INS + arp_min, c4, INS + snare, c4, INS + arp_min, c4
        .byte INS + kick, c4, INS + arp_min, c4, INS + snare, c4, INS + arp_min, c4
        .byte END

s1_fill_maj                             ; the last bar of a phrase
        .byte DUR + 2
        .byte INS + kick, c4, INS + arp_maj, c4, INS + snare, c4, INS + arp_maj, c4
        .byte INS + kick, c4, INS + snare, DUR + 1, c4, c4, DUR + 2, c4, DUR + 1, c4, c4
        .byte END

; --- Song 2 "Dusk". Speed 10: a tick is a sixteenth, a bar 16 ticks.
; Chords from patterns in C: Dm +2, Bb -2, C 0, A -3, Gm -5.

s2_voice1
        .word s2_lead_rest, s2_lead_a, s2_lead_b
        .word LOOP, s2_voice1

s2_voice2
        .word TR + 2, s2_bass, TR - 2, s2_bass, TR + 0, s2_bass, TR - 3, s2_bass
        .word TR + 2, s2_bass, TR - 2, s2_bass, TR + 0, s2_bass, TR - 3, s2_bass
        .word TR + 2, s2_bass, TR - 2, s2_bass, TR - 5, s2_bass, TR - 3, s2_bass
        .word TR - 2, s2_bass, TR + 0, s2_bass, TR + 2, s2_bass, TR + 2, s2_bass
        .word TR - 5, s2_bass, TR - 3, s2_bass, TR + 2, s2_bass, TR + 2, s2_bass
        .word LOOP, s2_voice2

s2_voice3
        .word TR + 2, s2_minor, TR - 2, s2_major, TR + 0, s2_major, TR - 3, s2_major
        .word TR + 2, s2_minor, TR - 2, s2_major, TR + 0, s2_major, TR - 3, s2_major
        .word TR + 2, s2_minor, TR - 2, s2_major, TR - 5, s2_minor, TR - 3, s2_major
        .word TR - 2, s2_major, TR + 0, s2_major, TR + 2, s2_minor, TR + 2, s2_minor
        .word TR - 5, s2_minor, TR - 3, s2_major, TR + 2, s2_minor, TR + 2, s2_minor
        .word LOOP, s2_voice3

s2_lead_rest
        .byte INS + lead2, DUR + 32, REST, REST, END

s2_lead_a                               ; Dm Bb C A Dm Bb Gm A
        .byte INS + lead2
        .byte DUR + 8, f5, DUR + 4, e5, d5
        .byte DUR + 12, d5, DUR + 4, c5
        .byte DUR + 8, e5, DUR + 4, g5, e5
        .byte DUR + 16, cs5
        .byte DUR + 8, a5, DUR + 4, g5, f5
        .byte DUR + 8, f5, DUR + 4, d5, f5
        .byte DUR + 8, g5, DUR + 4, as5, a5
        .byte DUR + 16, a5
        .byte END

s2_lead_b                               ; Bb C Dm Dm Gm A Dm Dm
        .byte INS + lead2
        .byte DUR + 8, d6, DUR + 4, c6, as5
        .byte DUR + 8, c6, DUR + 4, as5, a5
        .byte DUR + 12, a5, DUR + 4, f5
        .byte DUR + 16, d5
        .byte DUR + 8, as5, DUR + 4, a5, g5
        .byte DUR + 8, a5, e5
        .byte DUR + 8, f5, e5
        .byte DUR + 16, d5
        .byte END

s2_bass                                 ; every note reopens the filter
        .byte INS + bass2, DUR + 8, c2, DUR + 4, c2, g1
        .byte END

s2_major                                ; broken chord in eighths
        .byte INS + pad2, DUR + 2, c4, e4, g4, c5, e5, c5, g4, e4
        .byte END

s2_minor
        .byte INS + pad2, DUR + 2, c4, ds4, g4, c5, ds5, c5, g4, ds4
        .byte END

; --- Song 3 "Sparks". Speed 5: a tick is a sixteenth, a bar 16 ticks.
; Voice 1 is voice 2's sync source; voice 3 modulates voice 1's ring.
; Chords from patterns in C: Am +9, F +5, G +7, E +4.

s3_voice1
        .word s3_rest2, s3_bell
        .word s3_use_tri, s3_melody
        .word s3_use_bell, s3_melody
        .word LOOP, s3_voice1

s3_voice2
        .word s3_drums, s3_drums, s3_drums, s3_drums, s3_drums, s3_drums
        .word s3_use_sync, s3_melody, s3_melody
        .word LOOP, s3_voice2

s3_voice3
        .word TR + 9, s3_bass, TR + 9, s3_bass
        .word TR + 9, s3_bass, TR + 5, s3_bass, TR + 7, s3_bass, TR + 4, s3_bass
        .word TR + 9, s3_bass, TR + 5, s3_bass, TR + 7, s3_bass, TR + 4, s3_bass
        .word TR + 9, s3_bass, TR + 5, s3_bass, TR + 7, s3_bass, TR + 4, s3_bass
        .word LOOP, s3_voice3

s3_rest2
        .byte INS + bell3, DUR + 32, REST, END

s3_bell                                 ; Am F G E, ring-modulated
        .byte INS + bell3, DUR + 4
        .byte e5, a5, c6, a5
        .byte f5, a5, c6, a5
        .byte g5, b5, d6, b5
        .byte gs5, b5, DUR + 8, e6
        .byte END

s3_use_tri                              ; patterns that only pick an instrument
        .byte INS + tri3, END
s3_use_bell
        .byte INS + bell3, END
s3_use_sync
        .byte INS + sync3, END

s3_melody                               ; Am F G E, played by voices 1 and 2 together
        .byte DUR + 6, a4, DUR + 2, c5, DUR + 4, e5, d5
        .byte DUR + 6, c5, DUR + 2, a4, DUR + 8, f4
        .byte DUR + 6, g4, DUR + 2, b4, DUR + 4, d5, g5
        .byte DUR + 8, e5, DUR + 4, gs4, b4
        .byte END

s3_drums
        .byte DUR + 4, INS + kick, c4, INS + snare, c4
        .byte DUR + 2, INS + kick, c4, c4, DUR + 4, INS + snare, c4
        .byte END

s3_bass
        .byte INS + bass3, DUR + 2, c2, c3, c2, c3, c2, c3, c2, c3
        .byte END
