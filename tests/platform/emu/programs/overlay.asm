; Loads CHILD.COM as an overlay (4Bh AL=03h) into a block of its own and
; prints its first word there; then the same for a file that is not there.
%include "dos.inc"
org 100h
    keep_4k
    mov ah, 48h
    mov bx, 10h
    int 21h
    mov [block], ax
    mov [block + 2], ax
    mov dx, child
    call load
    mov dx, missing
    call load
    exit 0

load:
    mov bx, block
    mov ax, 4B03h
    int 21h
    jc report
    push ds
    mov ds, [block]
    mov ax, [0]
    pop ds
    clc
    jmp report
    report_routine
    hexword_routine

child db 'CHILD.COM', 0
missing db 'NONE.COM', 0
block dw 0, 0
    times 100h db 0
stack_top:
