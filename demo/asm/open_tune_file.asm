; OpenTuneFile: the Open button. The user picks a .sid file; its bytes go
; to the player, which keeps its own copy, and the tune starts.
;
; A file is untrusted: one that cannot be opened or read in full, is empty,
; or that the player's loader would refuse never reaches PlayerOpen, so the
; tune in play goes on and nothing in the dialog changes.

%include "win32.inc"
%include "demo_state.inc"
%include "tune_info.inc"

extern demo_state
extern ShowTuneInfo
extern ShowPauseState

section .rdata

filter:         db "SID Files (*.sid)", 0, "*.sid", 0, 0
title:          db "Choose SID File", 0

section .text

FileNameSize equ 260

; Frame, addressed from ebp: the file name at ebp itself, then the record,
; cleared together, the file's attributes and the count ReadFile gives.
%define .record     ebp + FileNameSize
%define .attributes ebp + FileNameSize + OpenFileName_size
%define .bytes_read ebp + FileNameSize + OpenFileName_size + FileAttributeData_size
FrameSize   equ FileNameSize + OpenFileName_size + FileAttributeData_size + 4
ClearedSize equ FileNameSize + OpenFileName_size

global OpenTuneFile
OpenTuneFile:
        push    ebx                     ; the file's bytes
        push    esi                     ; their count
        push    edi
        push    ebp
        sub     esp, FrameSize
        mov     ebp, esp

        mov     edi, ebp
        mov     ecx, ClearedSize / 4
        xor     eax, eax
        rep     stosd

        mov     dword [.record + OpenFileName.lStructSize], OpenFileName_size
        mov     eax, [demo_state + DemoState.dialog]
        mov     [.record + OpenFileName.hwndOwner], eax
        mov     dword [.record + OpenFileName.lpstrFilter], filter
        mov     [.record + OpenFileName.lpstrFile], ebp
        mov     dword [.record + OpenFileName.nMaxFile], FileNameSize - 1
        mov     dword [.record + OpenFileName.lpstrTitle], title
        mov     dword [.record + OpenFileName.Flags], OpenFileFlags
        lea     eax, [.record]
        push    eax
        call    GetOpenFileNameA
        test    eax, eax
        jz      .done                   ; cancelled: the tune plays on

        lea     eax, [.attributes]
        push    eax
        push    GetFileExInfoStandard
        push    ebp                     ; the file name
        call    GetFileAttributesExA
        test    eax, eax
        jz      .done
        cmp     dword [.attributes + FileAttributeData.nFileSizeHigh], 0
        jne     .done                   ; 4 GiB or more: no tune is that long
        mov     esi, [.attributes + FileAttributeData.nFileSizeLow]
        test    esi, esi
        jz      .done

        push    esi
        push    GMEM_ZEROINIT
        call    GlobalAlloc
        test    eax, eax
        jz      .done
        mov     ebx, eax

        push    0                       ; no template
        push    FILE_ATTRIBUTE_NORMAL
        push    OPEN_EXISTING
        push    0                       ; no security attributes
        push    FILE_SHARE_READ
        push    GENERIC_READ
        push    ebp                     ; the file name
        call    CreateFileA
        cmp     eax, INVALID_HANDLE_VALUE
        je      .release
        mov     edi, eax

        mov     dword [.bytes_read], 0
        push    0                       ; not overlapped
        lea     eax, [.bytes_read]
        push    eax
        push    esi
        push    ebx
        push    edi
        call    ReadFile
        xchg    eax, edi                ; edi: the read's result
        push    eax
        call    CloseHandle
        test    edi, edi
        jz      .release
        cmp     [.bytes_read], esi
        jne     .release                ; the file shrank since its size was taken

        push    esi
        push    ebx
        call    _PlayerValidateImage
        add     esp, 8
        test    al, al
        jz      .release

        push    0                       ; song
        push    1                       ; use_default_song
        push    1                       ; from_memory
        push    esi
        push    ebx
        call    _PlayerOpen
        add     esp, 20
        push    ebx                     ; the player has its own copy
        call    GlobalFree

        mov     byte [demo_state + DemoState.playing], 1
        mov     al, [_tune_info + TuneInfo.default_song]
        mov     [demo_state + DemoState.song_number], al
        ; The player starts a fresh output that is never paused.
        cmp     byte [demo_state + DemoState.paused], 0
        je      .show
        mov     byte [demo_state + DemoState.paused], 0
        call    ShowPauseState
.show:
        call    ShowTuneInfo
        jmp     .done

.release:
        push    ebx
        call    GlobalFree
.done:
        add     esp, FrameSize
        pop     ebp
        pop     edi
        pop     esi
        pop     ebx
        ret
