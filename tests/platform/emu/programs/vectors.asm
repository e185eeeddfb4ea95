; Prints the int 23h vector's offset, runs CTRLC.COM (which hooks it) and
; prints it again: DOS put back the one the child's PSP kept.
%include "dos.inc"
org 100h
    keep_4k
    call vector
    mov [block + 4], cs
    mov [block + 8], cs
    mov [block + 12], cs
    mov dx, child
    mov bx, block
    mov ax, 4B00h
    int 21h
    jc report
    call vector
    exit 0

vector:
    mov ax, 3523h
    int 21h
    mov ax, bx
    clc
    jmp report
    report_routine
    hexword_routine

child db 'CTRLC.COM', 0
block dw 0, tail, 0, 5Ch, 0, 6Ch, 0
tail db 0, 13
    times 100h db 0
stack_top:
