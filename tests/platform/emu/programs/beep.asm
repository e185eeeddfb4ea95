; Beeps twice, through int 21h 02h and int 10h 0Eh, then prints a line.
%include "dos.inc"
org 100h
    putc 7
    mov ax, 0E07h
    xor bx, bx
    int 10h
    print done
    exit 0
done db 'beeped', 13, 10, '$'
