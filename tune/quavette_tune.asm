; Quavette's built-in tune: the driver and its three songs, assembled as
; one block for $1000 with the two load-address bytes in front, as the
; data block of a PSID image wants them.

        .cpu "6502"
        * = $1000

; The PSID header points here: init, then play.
        jmp init
        jmp play
; Where the song data lies, for tools and tests that read the tune.
        .word songs, instruments, wavetable, freq_lo, freq_hi

        .include "driver.asm"
        .include "songs.asm"
        .include "freq_table.inc"

; The driver's variables, cleared by init: part of the block, so a player
; that loads it keeps this memory the tune's.
driver_vars
        .fill vars_end - vars, 0
