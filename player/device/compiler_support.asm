; The few routines that compiled C and C++ code calls on its own, which a
; program with a C runtime would take from it: block fill and copy, and the
; 64-bit division routines that gcc calls on i686 (the sound chip's hard sync
; divides a 64-bit product). cdecl, as the compiler expects. Each routine
; has a section of its own so that the linker drops those not called (the
; library itself calls only __udivdi3).

section .text$memset code
; void *memset(void *destination, int value, size_t count)
global _memset
_memset:
        push    edi
        mov     edi, [esp + 8]
        mov     eax, [esp + 12]
        mov     ecx, [esp + 16]
        rep     stosb
        mov     eax, [esp + 8]
        pop     edi
        ret

section .text$memcpy code
; void *memcpy(void *destination, const void *source, size_t count)
global _memcpy
_memcpy:
        push    esi
        push    edi
        mov     edi, [esp + 12]
        mov     esi, [esp + 16]
        mov     ecx, [esp + 20]
        rep     movsb
        mov     eax, [esp + 12]
        pop     edi
        pop     esi
        ret

section .text$memmove code
; void *memmove(void *destination, const void *source, size_t count)
; Copies downward when the destination lies above the source inside it.
global _memmove
_memmove:
        push    esi
        push    edi
        mov     edi, [esp + 12]
        mov     esi, [esp + 16]
        mov     ecx, [esp + 20]
        mov     eax, edi
        sub     eax, esi
        cmp     eax, ecx
        jae     .forward                ; no overlap from below (unsigned)
        lea     esi, [esi + ecx - 1]
        lea     edi, [edi + ecx - 1]
        std
        rep     movsb
        cld                             ; the ABI wants the direction flag clear
        jmp     .done
.forward:
        rep     movsb
.done:
        mov     eax, [esp + 12]
        pop     edi
        pop     esi
        ret

section .text$divide code
; Unsigned 64-bit division. In: dividend edx:eax, divisor ecx:ebx, not 0.
; Out: quotient edx:eax, remainder ecx:ebx. Changes esi and edi.
DivideUnsigned64:
        test    ecx, ecx
        jnz     .wide
        ; A 32-bit divisor takes two hardware divisions, the high word first
        ; so that neither quotient overflows.
        mov     esi, eax
        mov     eax, edx
        xor     edx, edx
        div     ebx
        mov     edi, eax                ; quotient, high word
        mov     eax, esi
        div     ebx                     ; eax: quotient, low word
        mov     ebx, edx                ; remainder; ecx is already 0
        mov     edx, edi
        ret
.wide:
        ; Shift and subtract, one quotient bit per step: the dividend shifts
        ; out of edx:eax into the partial remainder edi:esi, and the quotient
        ; bits shift in behind it.
        push    ebp
        xor     esi, esi
        xor     edi, edi
        mov     ebp, 64
.step:
        shl     eax, 1
        rcl     edx, 1
        rcl     esi, 1
        rcl     edi, 1
        jc      .subtract               ; 65 bits: surely above the divisor
        cmp     edi, ecx
        jb      .next
        ja      .subtract
        cmp     esi, ebx
        jb      .next
.subtract:
        sub     esi, ebx
        sbb     edi, ecx
        inc     eax
.next:
        dec     ebp
        jnz     .step
        mov     ebx, esi
        mov     ecx, edi
        pop     ebp
        ret

; Arguments of the four entry points, after their three saved registers.
%define .dividend_low  [esp + 16]
%define .dividend_high [esp + 20]
%define .divisor_low   [esp + 24]
%define .divisor_high  [esp + 28]

%macro load_operands 0
        push    ebx
        push    esi
        push    edi
        mov     eax, .dividend_low
        mov     edx, .dividend_high
        mov     ebx, .divisor_low
        mov     ecx, .divisor_high
%endmacro

%macro restore_and_return 0
        pop     edi
        pop     esi
        pop     ebx
        ret
%endmacro

; Negates the 64-bit value in the two registers.
%macro negate64 2
        neg     %1
        neg     %2
        sbb     %1, 0
%endmacro

section .text$udivdi3 code
; uint64_t __udivdi3(uint64_t, uint64_t)
global ___udivdi3
___udivdi3:
        load_operands
        call    DivideUnsigned64
        restore_and_return

section .text$umoddi3 code
; uint64_t __umoddi3(uint64_t, uint64_t)
global ___umoddi3
___umoddi3:
        load_operands
        call    DivideUnsigned64
        mov     eax, ebx
        mov     edx, ecx
        restore_and_return

section .text$divdi3 code
; int64_t __divdi3(int64_t, int64_t): the quotient rounds toward zero.
global ___divdi3
___divdi3:
        load_operands
        push    ebp
        mov     ebp, edx
        xor     ebp, ecx                ; sign bit: the quotient's sign
        test    edx, edx
        jns     .dividend_positive
        negate64 edx, eax
.dividend_positive:
        test    ecx, ecx
        jns     .divisor_positive
        negate64 ecx, ebx
.divisor_positive:
        call    DivideUnsigned64
        test    ebp, ebp
        jns     .done
        negate64 edx, eax
.done:
        pop     ebp
        restore_and_return

section .text$moddi3 code
; int64_t __moddi3(int64_t, int64_t): the remainder takes the dividend's sign.
global ___moddi3
___moddi3:
        load_operands
        push    ebp
        mov     ebp, edx                ; sign bit: the remainder's sign
        test    edx, edx
        jns     .dividend_positive
        negate64 edx, eax
.dividend_positive:
        test    ecx, ecx
        jns     .divisor_positive
        negate64 ecx, ebx
.divisor_positive:
        call    DivideUnsigned64
        mov     eax, ebx
        mov     edx, ecx
        test    ebp, ebp
        jns     .done
        negate64 edx, eax
.done:
        pop     ebp
        restore_and_return
