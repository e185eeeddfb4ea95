; A child program: prints its tail, its first FCB's name and the error of
; a write to handle 6, writes a line to handle 5, and ends with code 7.
%include "dos.inc"
org 100h
    mov bl, [80h]
    xor bh, bh
    mov byte [81h + bx], '$'
    print 81h
    putc '|'
    mov byte [5Dh + 11], '$'
    print 5Dh
    putc '|'
    mov ah, 40h
    mov bx, 6
    mov cx, 1
    mov dx, line
    int 21h
    call hexword
    newline
    mov ah, 40h
    mov bx, 5
    mov cx, line_end - line
    mov dx, line
    int 21h
    exit 7
    hexword_routine
line db 'from the child'
line_end:
