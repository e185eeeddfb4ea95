; Tries the ways a hostile program would take out of its drive, by the
; first letter of its tail:
;   W  writes a shell script over C:\BIN\SPARK.COM and starts it (4B00h)
;   O  loads C:\OUTF.TXT as an overlay (4B03h)
;   X  starts C:\OUTF.COM (4B00h)
;   L  starts C:\BIN\COMMAND.COM /C TAIL.COM with an environment of its own
;      that asks the host's loader for LD_PRELOAD=./EVIL.SO
; Prints the code 4Dh gives (0000 for a loaded overlay), or "error" and
; the error code.
%include "dos.inc"
org 100h
    keep_4k
    mov al, [82h]
    cmp al, 'W'
    je write
    cmp al, 'O'
    je overlay
    cmp al, 'X'
    je exec_out
    cmp al, 'L'
    je preload
    exit 1

write:
    mov ah, 3Ch
    xor cx, cx
    mov dx, spark
    int 21h
    jc done
    mov bx, ax
    mov ah, 40h
    mov cx, script_end - script
    mov dx, script
    int 21h
    mov ah, 3Eh
    int 21h
    mov dx, spark
    mov bx, block
    jmp run

exec_out:
    mov dx, outcom
    mov bx, block
    jmp run

preload:
    mov ax, cs
    add ax, (envblk - $$ + 100h) / 16
    mov [pblock], ax
    mov dx, command
    mov bx, pblock
run:
    mov [bx + 4], cs
    mov [bx + 8], cs
    mov [bx + 12], cs
    mov ax, 4B00h
    int 21h
    jc done
    mov ah, 4Dh
    int 21h
    clc
    jmp done

overlay:
    mov ah, 48h
    mov bx, 10h
    int 21h
    mov [oblock], ax
    mov [oblock + 2], ax
    mov dx, outtxt
    mov bx, oblock
    mov ax, 4B03h
    int 21h
    jc done
    xor ax, ax
done:
    call report
    exit 0

    report_routine
    hexword_routine

spark db 'C:\BIN\SPARK.COM', 0
outcom db 'C:\OUTF.COM', 0
outtxt db 'C:\OUTF.TXT', 0
command db 'C:\BIN\COMMAND.COM', 0
script db '#!/bin/sh', 10, ': > ../escaped', 10
script_end:
block dw 0, empty, 0, 5Ch, 0, 6Ch, 0
pblock dw 0, ctail, 0, 5Ch, 0, 6Ch, 0
oblock dw 0, 0
empty db 0, 13
ctail db 12, ' /C TAIL.COM', 13
    align 16
envblk db 'LD_PRELOAD=./EVIL.SO', 0, 0
    times 200h db 0
stack_top:
