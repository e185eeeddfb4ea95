; Reads keys with int 16h AH=00h until Esc; after each prints the key, the
; shift state of int 16h AH=02h (AL) and the extended one of AH=12h (AX).
%include "dos.inc"
org 100h
read:
    xor ah, ah
    int 16h
    push ax
    call hexword
    putc ' '
    mov ah, 02h
    int 16h
    xor ah, ah
    call hexword
    putc ' '
    mov ah, 12h
    int 16h
    call hexword
    newline
    pop ax
    cmp al, 27
    jne read
    exit 0
    hexword_routine
