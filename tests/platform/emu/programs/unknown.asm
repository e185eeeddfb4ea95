; Calls what is not there: int 21h 77h twice (one note), the long-name
; probe 7160h (carry set, AX 7100h), the multiplex int 2Fh and the mouse
; int 33h (both answer "not installed"), then goes on to print and end.
%include "dos.inc"
org 100h
    mov ax, 7700h
    int 21h
    or al, al
    jnz .bad
    mov ax, 7700h
    int 21h
    mov ax, 7160h
    stc
    int 21h
    jnc .bad
    cmp ax, 7100h
    jne .bad
    mov ax, 1600h
    int 2Fh
    cmp al, 0
    jne .bad
    xor ax, ax
    int 33h
    or ax, ax
    jnz .bad
    print goes_on
    exit 0
.bad:
    exit 1
goes_on db 'still running', 13, 10, '$'
