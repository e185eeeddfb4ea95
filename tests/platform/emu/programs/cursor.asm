; Prints through DOS, then asks the BIOS where the cursor is: the console
; output is on the screen before the next call.
%include "dos.inc"
org 100h
    print text
    mov ah, 03h
    xor bh, bh
    int 10h
    mov ax, dx
    call hexword
    newline
    exit 0
    hexword_routine
text db 'abc$'
