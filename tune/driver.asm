; Quavette's music driver.
;
; Runs as a PSID tune: init once per song start with the 0-based song in A,
; play once per 1/50 s frame; both end with RTS. Every frame each of the
; three voices steps its wave table (waveform and arpeggio or drum pitch),
; its vibrato, gate timer and pulse-width sweep, and is written to the
; chip; one voice at a time may own the filter through its instrument,
; whose cutoff then sweeps from the note's start. Every `speed` frames is a
; tick, on which each voice counts down its note and reads the next event
; of its pattern. The song data it reads is laid out in songs.asm.
;
; The chip's registers cannot be read back, so everything written is kept
; in the driver's own variables first.

sid             = $d400
sid_fc_lo       = sid + $15
sid_fc_hi       = sid + $16
sid_res_filt    = sid + $17
sid_mode_vol    = sid + $18

; Pattern events (one byte each).
REST            = $60           ; gate off for the current duration
TIE             = $61           ; keep the note sounding for the current duration
DUR             = $7f           ; DUR + n, n = 1..32: following notes last n ticks
INS             = $a0           ; INS + i, i = 0..15: following notes use instrument i
END             = $ff           ; end of pattern: the order list goes on

; Order-list entries (one word each): a pattern's address, or a command
; whose high byte is 0.
TR              = $40           ; TR + t, t = -32..31: transpose the following patterns
LOOP            = $ff           ; LOOP, address: go on at that order-list entry

; Wave-table entries (two bytes each): waveform bits without gate, then a
; note offset ($00-$7f, added to the note) or an absolute note ($80 + note).
; JUMP, index goes on at that entry in the same frame.
ABS             = $80
JUMP            = $ff

; The chip's envelope never falls below 1/64 of its peak, so a released
; voice would go on sounding its last note, quietly. Once the release has
; run this many frames (long enough for release rates up to 9 from full
; level), the voice's oscillator is stopped and the rest is silent.
QUIET_FRAMES    = 40

; Zero-page pointers, used only while a routine runs: $FB-$FE are the four
; bytes a C64 leaves free for programs.
order_ptr       = $fb
pat_ptr         = $fd

; The variables lie inside the tune's own block (driver_vars, at its end):
; everywhere else a C64 keeps something, and $0300-$03FF holds the vectors
; of its interrupts, which a tune must not clear.
        .virtual driver_vars
vars
speed           .byte ?         ; frames per tick
tick            .byte ?         ; frames until the next tick; 0 = tick now
volume          .byte ?         ; master volume, 0..15
filter_mode     .byte ?         ; MODE/VOL high nibble: filter outputs
cut_lo          .byte ?         ; filter cutoff, 8.8 in FC HI units
cut_hi          .byte ?
cut_sweep_lo    .byte ?         ; signed 8.8 change of the cutoff per frame
cut_sweep_hi    .byte ?
cut_end         .byte ?         ; the sweep stops at this FC HI
freq_lo_now     .byte ?         ; the voice's frequency being built
freq_hi_now     .byte ?
step            .byte ?
; Per voice, indexed by X: 0 voice 1, 1 voice 2, 2 voice 3.
v_order_lo      .fill 3         ; next order-list entry
v_order_hi      .fill 3
v_pat_lo        .fill 3         ; current pattern; high byte 0 = none yet
v_pat_hi        .fill 3
v_pat_pos       .fill 3         ; index of the next event in the pattern
v_count         .fill 3         ; ticks left in the current event
v_dur           .fill 3         ; ticks per event
v_inst          .fill 3         ; instrument number x 16
v_transpose     .fill 3
v_note          .fill 3         ; note number with the transpose added
v_wave_pos      .fill 3         ; index of the next wave-table entry
v_wave          .fill 3         ; waveform bits for this frame
v_gate          .fill 3         ; 0 or 1
v_gate_timer    .fill 3         ; frames until the gate closes + 1; 0 = held
v_trigger       .fill 3         ; 1: restart the envelope at the next write
v_released      .fill 3         ; frames since the gate closed, up to QUIET_FRAMES
v_ad            .fill 3
v_sr            .fill 3
v_pw_lo         .fill 3         ; 12-bit pulse width
v_pw_hi         .fill 3
v_pw_down       .fill 3         ; sweep direction, 1 = falling
v_vib_delay     .fill 3         ; frames until the vibrato starts
v_vib_count     .fill 3         ; frames left in this leg; 0 = no vibrato
v_vib_down      .fill 3
v_vib_lo        .fill 3         ; signed offset added to FREQ
v_vib_hi        .fill 3
v_vib_step_lo   .fill 3         ; change of the offset per frame
v_vib_step_hi   .fill 3
vars_end
        .endv

voice_register  .byte 0, 7, 14  ; first chip register of each voice

; A: song number, 0-based; out of range plays the first song.
init
        cmp #SONG_COUNT
        bcc +
        lda #0
+       asl a
        tay
        lda #0
        ldx #vars_end - vars
-       sta vars - 1,x
        dex
        bne -
        ldx #$18
-       sta sid,x
        dex
        bpl -
        lda songs,y
        sta order_ptr
        lda songs + 1,y
        sta order_ptr + 1
        ldy #0
        lda (order_ptr),y
        sta speed
        iny
        lda (order_ptr),y
        sta volume
        iny
        lda (order_ptr),y
        sta sid_res_filt
        iny
        lda (order_ptr),y
        sta filter_mode
        iny
        lda (order_ptr),y
        sta cut_hi
        ldy #6
        ldx #0
-       lda (order_ptr),y
        sta v_order_lo,x
        iny
        lda (order_ptr),y
        sta v_order_hi,x
        iny
        lda #1
        sta v_dur,x
        lda #$08                ; square wave until an instrument sets a width
        sta v_pw_hi,x
        inx
        cpx #3
        bne -
        jmp write_filter

play
        lda tick
        bne +
        ldx #2
-       jsr sequence_voice
        dex
        bpl -
        lda speed
        sta tick
+       dec tick
        ldx #2
-       jsr update_voice
        dex
        bpl -
        jmp update_filter

; --- Sequencer: on a tick, count down voice X's event or read the next.

sequence_voice
        lda v_count,x
        beq read_event
        dec v_count,x
        rts
read_event
        lda v_pat_hi,x
        beq next_pattern
        sta pat_ptr + 1
        lda v_pat_lo,x
        sta pat_ptr
        ldy v_pat_pos,x
event
        lda (pat_ptr),y
        iny
        cmp #END
        beq next_pattern
        cmp #INS
        bcs set_instrument
        cmp #DUR + 1
        bcs set_duration
        cmp #REST
        bcs rest_or_tie
        clc
        adc v_transpose,x
        sta v_note,x
        jsr hold_event
        jmp note_on
rest_or_tie
        bne hold_event          ; TIE: nothing changes
        lda #0
        sta v_gate,x
hold_event
        tya
        sta v_pat_pos,x
        ldy v_dur,x
        dey
        tya
        sta v_count,x
        rts
set_instrument
        asl a                   ; (INS + i) x 16 = i x 16
        asl a
        asl a
        asl a
        sta v_inst,x
        jmp event
set_duration
        and #$1f
        clc
        adc #1
        sta v_dur,x
        jmp event

next_pattern
        lda v_order_lo,x
        sta order_ptr
        lda v_order_hi,x
        sta order_ptr + 1
order_entry
        ldy #1
        lda (order_ptr),y
        bne start_pattern
        dey
        lda (order_ptr),y
        cmp #LOOP
        beq order_jump
        sec
        sbc #TR
        sta v_transpose,x
        jsr advance_order
        jmp order_entry
order_jump
        ldy #2
        lda (order_ptr),y
        pha
        iny
        lda (order_ptr),y
        sta order_ptr + 1
        pla
        sta order_ptr
        jmp order_entry
start_pattern
        sta v_pat_hi,x
        sta pat_ptr + 1
        dey
        lda (order_ptr),y
        sta v_pat_lo,x
        sta pat_ptr
        jsr advance_order
        lda order_ptr
        sta v_order_lo,x
        lda order_ptr + 1
        sta v_order_hi,x
        ldy #0
        jmp event
advance_order
        clc
        lda order_ptr
        adc #2
        sta order_ptr
        bcc +
        inc order_ptr + 1
+       rts

; --- A new note on voice X: set it up from its instrument.

note_on
        ldy v_inst,x
        lda instruments + INST_WAVE,y
        sta v_wave_pos,x
        lda instruments + INST_AD,y
        sta v_ad,x
        lda instruments + INST_SR,y
        sta v_sr,x
        lda instruments + INST_PW,y
        beq +
        pha
        asl a
        asl a
        asl a
        asl a
        sta v_pw_lo,x
        pla
        lsr a
        lsr a
        lsr a
        lsr a
        sta v_pw_hi,x
        lda #0
        sta v_pw_down,x
+       lda instruments + INST_GATE,y
        beq +
        clc
        adc #1
+       sta v_gate_timer,x
        lda instruments + INST_VIB_DELAY,y
        sta v_vib_delay,x
        lda instruments + INST_VIB,y
        lsr a
        lsr a
        lsr a
        lsr a
        sta v_vib_count,x       ; the first leg is a quarter cycle
        lda #0
        sta v_vib_lo,x
        sta v_vib_hi,x
        sta v_vib_down,x
        lda #1
        sta v_gate,x
        sta v_trigger,x
        lda #0
        sta v_released,x
        lda instruments + INST_CUTOFF,y
        beq +
        jsr filter_start
+       lda instruments + INST_VIB,y
        and #$0f
        sta step
        ; vibrato step: the distance to the next semitone, halved `depth` times
        ldy v_note,x
        cpy #NOTE_COUNT - 1
        bcc +
        ldy #NOTE_COUNT - 2
+       sec
        lda freq_lo + 1,y
        sbc freq_lo,y
        sta v_vib_step_lo,x
        lda freq_hi + 1,y
        sbc freq_hi,y
        sta v_vib_step_hi,x
        ldy step
        beq +
-       lsr v_vib_step_hi,x
        ror v_vib_step_lo,x
        dey
        bne -
+       rts

; Y: instrument x 16, A: its start cutoff.
filter_start
        sta cut_hi
        lda #0
        sta cut_lo
        sta cut_sweep_hi
        lda instruments + INST_CUT_SWEEP,y
        sta cut_sweep_lo
        bpl +
        dec cut_sweep_hi        ; sign-extend
+       asl cut_sweep_lo        ; 1/32 FC HI per frame -> 8.8
        rol cut_sweep_hi
        asl cut_sweep_lo
        rol cut_sweep_hi
        asl cut_sweep_lo
        rol cut_sweep_hi
        lda instruments + INST_CUT_END,y
        sta cut_end
        lda instruments + INST_RES_FILT,y
        sta sid_res_filt
        lda instruments + INST_FILTER_MODE,y
        sta filter_mode
        rts

; --- Every frame: effects of voice X, then its registers.

update_voice
        ldy v_wave_pos,x
        lda wavetable,y
        cmp #JUMP
        bne +
        lda wavetable + 1,y
        tay
        lda wavetable,y
+       sta v_wave,x
        lda wavetable + 1,y
        bmi +
        clc
        adc v_note,x
        jmp ++
+       and #$7f
+       cmp #NOTE_COUNT
        bcc +
        lda #NOTE_COUNT - 1
+       sta step                ; the note sounding this frame
        iny
        iny
        tya
        sta v_wave_pos,x
        ldy step
        lda freq_lo,y
        sta freq_lo_now
        lda freq_hi,y
        sta freq_hi_now

        lda v_vib_delay,x
        beq +
        dec v_vib_delay,x
        jmp vibrato_done
+       lda v_vib_count,x
        beq vibrato_done
        lda v_vib_down,x
        bne +
        clc
        lda v_vib_lo,x
        adc v_vib_step_lo,x
        sta v_vib_lo,x
        lda v_vib_hi,x
        adc v_vib_step_hi,x
        sta v_vib_hi,x
        jmp ++
+       sec
        lda v_vib_lo,x
        sbc v_vib_step_lo,x
        sta v_vib_lo,x
        lda v_vib_hi,x
        sbc v_vib_step_hi,x
        sta v_vib_hi,x
+       dec v_vib_count,x
        bne vibrato_done
        ldy v_inst,x            ; half a cycle to the other side
        lda instruments + INST_VIB,y
        lsr a
        lsr a
        lsr a
        and #$1e
        sta v_vib_count,x
        lda v_vib_down,x
        eor #1
        sta v_vib_down,x
vibrato_done
        clc
        lda freq_lo_now
        adc v_vib_lo,x
        sta freq_lo_now
        lda freq_hi_now
        adc v_vib_hi,x
        sta freq_hi_now

        lda v_gate_timer,x
        beq +
        dec v_gate_timer,x
        bne +
        lda #0
        sta v_gate,x

+       ldy v_inst,x
        lda instruments + INST_PW_SWEEP,y
        beq pulse_done
        sta step
        lda v_pw_down,x
        bne +
        clc
        lda v_pw_lo,x
        adc step
        sta v_pw_lo,x
        lda v_pw_hi,x
        adc #0
        sta v_pw_hi,x
        cmp #$0e
        bcc pulse_done
        lda #1
        sta v_pw_down,x
        bne pulse_done
+       sec
        lda v_pw_lo,x
        sbc step
        sta v_pw_lo,x
        lda v_pw_hi,x
        sbc #0
        sta v_pw_hi,x
        cmp #$02
        bcs pulse_done
        lda #0
        sta v_pw_down,x
pulse_done

        lda v_gate,x
        bne sounding
        lda v_released,x
        cmp #QUIET_FRAMES
        bcs +
        inc v_released,x
        bne sounding
+       lda #0
        sta freq_lo_now
        sta freq_hi_now
sounding
        ldy voice_register,x
        lda freq_lo_now
        sta sid + 0,y
        lda freq_hi_now
        sta sid + 1,y
        lda v_pw_lo,x
        sta sid + 2,y
        lda v_pw_hi,x
        sta sid + 3,y
        lda v_trigger,x
        beq +
        lda #0
        sta v_trigger,x
        lda v_wave,x            ; gate off and on again: the envelope restarts
        sta sid + 4,y
        lda v_ad,x
        sta sid + 5,y
        lda v_sr,x
        sta sid + 6,y
+       lda v_wave,x
        ora v_gate,x
        sta sid + 4,y
        rts

; --- Every frame: the filter cutoff sweep, then the filter and volume.

update_filter
        lda cut_sweep_lo
        ora cut_sweep_hi
        beq write_filter
        clc
        lda cut_lo
        adc cut_sweep_lo
        sta cut_lo
        lda cut_hi
        adc cut_sweep_hi
        sta cut_hi
        bit cut_sweep_hi
        bmi +
        cmp cut_end
        bcc write_filter
        bcs ++
+       cmp cut_end
        bcs write_filter
+       lda cut_end
        sta cut_hi
        lda #0
        sta cut_lo
        sta cut_sweep_lo
        sta cut_sweep_hi
write_filter
        lda cut_lo              ; FC LO holds the three bits below FC HI
        lsr a
        lsr a
        lsr a
        lsr a
        lsr a
        sta sid_fc_lo
        lda cut_hi
        sta sid_fc_hi
        lda filter_mode
        ora volume
        sta sid_mode_vol
        rts
