; Asks for VGA (int 10h 1Ah) and EGA (12h, BL=10h) as such programs do and
; prints what it was told (AL, BL), then sets mode 13h: the palmtop ends it
; there, so "after" is never printed.
%include "dos.inc"
org 100h
    mov ax, 1A00h
    int 10h
    xor ah, ah
    call hexword
    putc ' '
    mov ah, 12h
    mov bl, 10h
    int 10h
    mov al, bl
    xor ah, ah
    call hexword
    newline
    mov ax, 0013h
    int 10h
    print after
    exit 0
    hexword_routine
after db 'after$'
