; ShowTuneInfo: the song number into control 1009 and the tune's header
; fields into the info panel 1002.

%include "win32.inc"
%include "demo_state.inc"
%include "demo_ids.inc"
%include "tune_info.inc"

extern demo_state
extern SetDialogItemText

section .rdata

song_format:    db "%d", 0
info_format:    db " Load addr :", 9, "$%04X", 10
                db " Init addr :", 9, "$%04X", 10
                db " Play addr :", 9, "$%04X", 10
                db " Data size:", 9, "%d bytes (%d blocks)", 10
                db " Num songs :", 9, "%d", 10
                db " Default song :", 9, "%d", 10
                db " Name :", 9, 9, "%s", 10
                db " Author :", 9, "%s", 10
                db " Copyright :", 9, "%s", 0

section .text

; The three texts need not end in a zero byte, and the name would then run
; on into the author: each is copied, up to 32 characters, into a buffer of
; its own with a terminator.
TextCopySize equ TuneInfoTextLength + 1
%define .name_copy      esp
%define .author_copy    esp + TextCopySize
%define .copyright_copy esp + 2 * TextCopySize
FrameSize equ (3 * TextCopySize + 3) & ~3

global ShowTuneInfo
ShowTuneInfo:
        push    esi
        push    edi
        sub     esp, FrameSize

        movzx   eax, byte [demo_state + DemoState.song_number]
        push    eax
        push    song_format
        push    demo_state + DemoState.text
        call    wsprintfA
        add     esp, 12
        push    demo_state + DemoState.text
        push    SongNumberId
        call    SetDialogItemText

        mov     esi, _tune_info + TuneInfo.name
        lea     edi, [.name_copy]
        call    CopyTuneText
        mov     esi, _tune_info + TuneInfo.author
        lea     edi, [.author_copy]
        call    CopyTuneText
        mov     esi, _tune_info + TuneInfo.copyright
        lea     edi, [.copyright_copy]
        call    CopyTuneText

        ; wsprintfA is cdecl: the arguments from the last to the first.
        lea     eax, [.copyright_copy]
        lea     ecx, [.author_copy]
        lea     edx, [.name_copy]
        push    eax
        push    ecx
        push    edx
        movzx   eax, byte [_tune_info + TuneInfo.default_song]
        push    eax
        movzx   eax, byte [_tune_info + TuneInfo.song_count]
        push    eax
        ; 256-byte blocks, rounded up: 0 gives 0, 257 gives 2.
        movzx   eax, word [_tune_info + TuneInfo.data_size]
        add     eax, 255
        shr     eax, 8
        push    eax
        movzx   eax, word [_tune_info + TuneInfo.data_size]
        push    eax
        movzx   eax, word [_tune_info + TuneInfo.play_address]
        push    eax
        movzx   eax, word [_tune_info + TuneInfo.init_address]
        push    eax
        movzx   eax, word [_tune_info + TuneInfo.load_address]
        push    eax
        push    info_format
        push    demo_state + DemoState.text
        call    wsprintfA
        add     esp, 48

        push    demo_state + DemoState.text
        push    InfoTextId
        call    SetDialogItemText

        add     esp, FrameSize
        pop     edi
        pop     esi
        ret

; Copies the text at esi into edi up to its first zero byte and never more
; than 32 characters, then ends it with a zero. Needs 33 bytes at edi.
CopyTuneText:
        mov     ecx, TuneInfoTextLength
.copy:
        lodsb
        stosb
        test    al, al
        loopnz  .copy                   ; loop does not touch the flags
        mov     byte [edi], 0
        ret
