; The process entry of the assembly demo. No runtime library runs before
; it: the loader jumps here with nothing set up, so the instance handle
; comes from the module itself and the process ends through ExitProcess.

%include "win32.inc"
%include "demo_state.inc"
%include "demo_ids.inc"

extern demo_state
extern DemoDialogProc

section .text

global DemoStart
DemoStart:
        push    0                       ; null name: the executable itself
        call    GetModuleHandleA
        mov     [demo_state + DemoState.instance], eax

        push    0                       ; initial value
        push    DemoDialogProc
        push    0                       ; no owner window
        push    DialogTemplateId
        push    eax
        call    DialogBoxParamA

        push    0                       ; the exit code is always 0
        call    ExitProcess
