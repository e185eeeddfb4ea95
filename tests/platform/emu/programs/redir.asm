; Points standard output at OUT.TXT with 46h, the console kept in a
; duplicate (45h), and starts the program named by its tail (a DOS program
; or a host one) with 4Bh; then puts the console back. What it and its
; child write to handle 1 in between belongs in the file.
%include "dos.inc"
org 100h
    keep_4k
    mov [block + 4], cs
    mov [block + 8], cs
    mov [block + 12], cs
    mov bl, [80h]               ; the tail, less its blank, as the name
    xor bh, bh
    mov byte [81h + bx], 0
    mov ah, 3Ch
    xor cx, cx
    mov dx, out_name
    int 21h
    jc failed
    mov [file], ax
    mov ah, 45h
    mov bx, 1
    int 21h
    jc failed
    mov [saved], ax
    mov ah, 46h
    mov bx, [file]
    mov cx, 1
    int 21h
    jc failed
    mov ah, 3Eh                 ; handle 1 keeps the file open
    mov bx, [file]
    int 21h
    print before
    mov ax, 4B00h
    mov dx, 82h
    mov bx, block
    int 21h
    jc failed
    print after
    mov ah, 46h
    mov bx, [saved]
    mov cx, 1
    int 21h
    print back
    exit 0
failed:
    call hexword
    exit 1
    hexword_routine

out_name db 'OUT.TXT', 0
before db 'parent', 13, 10, '$'
after db 'after', 13, 10, '$'
back db 'back', 13, 10, '$'
file dw 0
saved dw 0
block dw 0, tail, 0, 5Ch, 0, 6Ch, 0
tail db 3, ' in', 13
    times 200h db 0
stack_top:
