; The demo's dialog procedure and the record it keeps. Every player call
; is made from here, on the dialog's thread, which is the process's only
; thread apart from the player's own audio thread.

%include "win32.inc"
%include "demo_state.inc"
%include "demo_ids.inc"
%include "tune_info.inc"

extern OpenTuneFile
extern ShowTuneInfo

section .bss

global demo_state
demo_state:     resb DemoState_size

section .rdata

mutex_name:     db "QUAVETTE_PLAYER_DEMO_ASM", 0
pause_text:     db "Pause", 0
resume_text:    db "Resume", 0

section .text

; LRESULT DemoDialogProc(hwnd, message, wParam, lParam), stdcall.
; TRUE for the four messages it handles, FALSE for the rest.
global DemoDialogProc
DemoDialogProc:
        push    ebp
        mov     ebp, esp
%define .window [ebp + 8]
%define .message [ebp + 12]
%define .wparam [ebp + 16]
%define .lparam [ebp + 20]

        mov     eax, .message
        cmp     eax, WM_INITDIALOG
        je      .init_dialog
        cmp     eax, WM_COMMAND
        je      .command
        cmp     eax, WM_CLOSE
        je      .close
        cmp     eax, WM_LBUTTONDOWN
        je      .button_down
        xor     eax, eax                ; FALSE: the system handles it
        pop     ebp
        ret     16

.init_dialog:
        push    mutex_name
        push    FALSE                   ; not inherited
        push    MUTEX_ALL_ACCESS
        call    OpenMutexA
        test    eax, eax
        jz      .first_instance
        ; Another instance owns the name: end this one before it is shown.
        jmp     .close_request

.first_instance:
        push    mutex_name
        push    FALSE                   ; not owned: it only marks the name
        push    0
        call    CreateMutexA

        mov     eax, .window
        mov     [demo_state + DemoState.dialog], eax

        push    IconId
        push    dword [demo_state + DemoState.instance]
        call    LoadIconA
        push    eax
        push    ICON_SMALL
        push    WM_SETICON
        push    dword .window
        call    SendMessageA

        push    0                       ; song
        push    1                       ; use_default_song
        push    0                       ; from_memory: a resource
        push    0                       ; size, taken from the resource
        push    BuiltInTuneId
        call    _PlayerOpen
        add     esp, 20

        mov     al, [_tune_info + TuneInfo.default_song]
        mov     [demo_state + DemoState.song_number], al
        mov     byte [demo_state + DemoState.playing], 1
        call    ShowTuneInfo
        jmp     .handled                ; TRUE: focus goes to Exit

.command:
        ; The whole wParam: only a click (notification 0) on a button matches.
        mov     eax, .wparam
        cmp     eax, ExitButtonId
        je      .close_request
        cmp     eax, OpenButtonId
        je      .open
        cmp     eax, NextButtonId
        je      .next
        cmp     eax, PreviousButtonId
        je      .previous
        cmp     eax, PauseButtonId
        je      .pause
        cmp     eax, StopButtonId
        je      .stop
        cmp     eax, PlayButtonId
        je      .play
        jmp     .handled

.open:
        call    OpenTuneFile
        jmp     .handled

.next:
        mov     al, [demo_state + DemoState.song_number]
        cmp     al, [_tune_info + TuneInfo.song_count]
        jae     .handled                ; already the last song (unsigned)
        inc     al
        jmp     .select_song

.previous:
        mov     al, [demo_state + DemoState.song_number]
        cmp     al, 1
        jbe     .handled                ; song 1 (or 0) has none before it
        dec     al

.select_song:
        mov     [demo_state + DemoState.song_number], al
        dec     al                      ; the player counts songs from 0
        movzx   eax, al
        push    eax
        call    _PlayerSelectSong
        add     esp, 4
        call    ShowTuneInfo
        jmp     .handled

.pause:
        cmp     byte [demo_state + DemoState.playing], 0
        je      .handled
        xor     byte [demo_state + DemoState.paused], 1
        jz      .resume
        call    _PlayerPause
        jmp     .show_pause
.resume:
        call    _PlayerResume
.show_pause:
        call    ShowPauseState
        jmp     .handled

.stop:
        cmp     byte [demo_state + DemoState.playing], 0
        je      .handled
        call    _PlayerStop
        mov     byte [demo_state + DemoState.playing], 0
        jmp     .handled

.play:
        cmp     byte [demo_state + DemoState.playing], 0
        jne     .handled
        call    _PlayerPlay
        mov     byte [demo_state + DemoState.playing], 1
        jmp     .handled

.close_request:
        push    0
        push    0
        push    WM_CLOSE
        push    dword .window
        call    SendMessageA
        jmp     .handled

.close:
        ; Also reached in a second instance, where no tune was opened and
        ; the window was never stored: hence the window argument.
        call    _PlayerClose
        push    0                       ; dialog result
        push    dword .window
        call    EndDialog
        jmp     .handled

.button_down:
        ; A press outside the buttons drags the window as its caption would.
        push    dword .lparam
        push    HTCAPTION
        push    WM_NCLBUTTONDOWN
        push    dword .window
        call    SendMessageA

.handled:
        mov     eax, TRUE
        pop     ebp
        ret     16
%undef .window
%undef .message
%undef .wparam
%undef .lparam

; Puts "Pause" or "Resume" on the Pause button, after the paused flag.
global ShowPauseState
ShowPauseState:
        mov     eax, pause_text
        cmp     byte [demo_state + DemoState.paused], 0
        je      .show
        mov     eax, resume_text
.show:
        push    eax
        push    PauseButtonId
        call    SetDialogItemText
        ret

; SetDialogItemText(control identifier, text), stdcall: the text of one
; control of the saved dialog.
global SetDialogItemText
SetDialogItemText:
        push    dword [esp + 4]
        push    dword [demo_state + DemoState.dialog]
        call    GetDlgItem
        push    dword [esp + 8]
        push    eax
        call    SetWindowTextA
        ret     8
