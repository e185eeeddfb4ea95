; Points int 60h at 0000:0000 and calls it.
org 100h
    mov ax, 2560h
    xor dx, dx
    mov ds, dx
    int 21h
    int 60h
    mov ax, 4C00h
    int 21h
