; Hooks int 21h with a handler that counts calls and chains on to DOS, and
; int 60h with its own; calls both, prints the count, and ends without
; putting either back.
%include "dos.inc"
org 100h
    mov ax, 3521h
    int 21h
    mov [old21], bx
    mov [old21 + 2], es
    mov ax, 2521h
    mov dx, handler21
    int 21h
    mov ax, 2560h
    mov dx, handler60
    int 21h
    int 60h
    cmp ax, 6060h
    jne .bad
    mov ah, 30h             ; through the hook, on to DOS
    int 21h
    cmp al, 5
    jne .bad
    mov ax, [cs:count]
    call hexword
    newline
    exit 0
.bad:
    exit 1
handler21:
    inc word [cs:count]
    jmp far [cs:old21]
handler60:
    mov ax, 6060h
    iret
    hexword_routine
old21 dd 0
count dw 0
