; Ctrl+C with a handler of its own: int 23h counts and returns with IRET
; (DOS reads the key again) or, once asked by the tail "r", with RETF and
; the carry set (DOS ends the program). Reads a key with 08h and prints it.
%include "dos.inc"
org 100h
    mov ax, 2523h
    mov dx, handler
    int 21h
    cmp byte [82h], 'r'
    jne .read
    mov byte [cs:retf_carry], 1
.read:
    mov ah, 08h
    int 21h
    mov [key], al
    mov ax, [cs:count]
    call hexword
    print got
    exit 0
handler:
    inc word [cs:count]
    cmp byte [cs:retf_carry], 1
    je .stop
    iret
.stop:
    stc
    retf
    hexword_routine
count dw 0
retf_carry db 0
got db ' key '
key db '?', 13, 10, '$'
