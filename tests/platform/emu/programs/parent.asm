; Starts child programs and prints each one's code from 4Dh. First while it
; still holds all memory (DOS refuses: error 8); then, in 4 KiB, CHILD.COM,
; RELOC.EXE and the host program HOST.COM. Handle 5 (OUT.TXT) goes to the
; children; handle 6, the same file opened not to be inherited, does not.
; With the tail "b" it starts only BRKLOOP.COM, which a key may break.
%include "dos.inc"
org 100h
    mov [block + 4], cs
    mov [block + 8], cs
    mov [block + 12], cs
    cmp byte [82h], 'b'
    je .break
    mov dx, child
    call run
    keep_4k
    mov ah, 3Ch
    xor cx, cx
    mov dx, out_name
    int 21h
    mov ax, 3D82h
    mov dx, out_name
    int 21h
    mov dx, child
    call run
    mov dx, reloc
    call run
    mov dx, host
    call run
    exit 0
.break:
    keep_4k
    mov dx, brkloop
    call run
    exit 0

; Starts the program DS:DX names; prints its code, or the error.
run:
    mov bx, block
    mov ax, 4B00h
    int 21h
    jc report
    mov ah, 4Dh
    int 21h
    clc
    jmp report
    report_routine
    hexword_routine

child db 'CHILD.COM', 0
reloc db 'C:\RELOC.EXE', 0
host db 'HOST.COM', 0
brkloop db 'BRKLOOP.COM', 0
out_name db 'OUT.TXT', 0
block dw 0, tail, 0, fcb, 0, fcb, 0
tail db 4, ' a b', 13
fcb db 0, 'FCBNAME TXT'
    times 200h db 0
stack_top:
