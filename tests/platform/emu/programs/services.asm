; One call of each of many int 21h and BIOS functions, each printing what
; it gave back as "name=value" words, four hex digits each, so the test
; can hold the line against what DOS gives.
%include "dos.inc"
org 100h
%macro show 2                   ; name, register
    mov si, %%name
    mov ax, %2
    call word_out
    jmp %%after
%%name db %1, '=$'
%%after:
%endmacro
    mov ah, 30h                 ; version
    int 21h
    show 'ver', ax
    mov ah, 19h                 ; current drive
    int 21h
    xor ah, ah
    show 'drv', ax
    mov ah, 2Ah                 ; the date of --clock
    int 21h
    push dx
    show 'year', cx
    pop dx
    show 'md', dx
    mov ah, 2Ch
    int 21h
    show 'hm', cx
    mov ah, 04h                 ; the BIOS clock, in BCD
    int 1Ah
    push dx
    show 'rtcy', cx
    pop dx
    show 'rtcd', dx
    mov ah, 02h
    int 1Ah
    show 'rtct', cx
    xor ah, ah                  ; the timer's ticks since midnight
    int 1Ah
    push dx
    show 'tickh', cx
    pop dx
    show 'tickl', dx
    mov al, 51h                 ; controller register 51h: the serial port
    out 22h, al
    in al, 23h
    xor ah, ah
    show 'reg51', ax
    newline
    int 12h                     ; KiB of conventional memory
    show 'mem', ax
    int 11h                     ; equipment
    show 'equ', ax
    newline
    mov ax, 4400h               ; standard output is the console
    mov bx, 1
    int 21h
    show 'out', dx
    mov ax, 4400h               ; PRN is a device
    mov bx, 4
    int 21h
    show 'prn', dx
    mov ah, 5Bh                 ; a new file
    xor cx, cx
    mov dx, name
    int 21h
    mov [handle], ax
    show 'new', ax
    mov ah, 5Bh                 ; twice: it exists (80)
    xor cx, cx
    mov dx, name
    int 21h
    show 'again', ax
    mov ah, 59h                 ; the extended error of that
    xor bx, bx
    int 21h
    show 'ext', ax
    mov ah, 45h                 ; a second handle on the file
    mov bx, [handle]
    int 21h
    mov [second], ax
    show 'dup', ax
    mov ah, 40h                 ; written through one, seen through the other
    mov bx, [second]
    mov cx, 4
    mov dx, name
    int 21h
    mov ah, 3Eh
    mov bx, [second]
    int 21h
    mov ax, 4201h               ; position: shared
    mov bx, [handle]
    xor cx, cx
    xor dx, dx
    int 21h
    show 'pos', ax
    mov ax, 4200h               ; back to 2, a write of 0 bytes cuts there
    mov bx, [handle]
    xor cx, cx
    mov dx, 2
    int 21h
    mov ah, 40h
    mov bx, [handle]
    xor cx, cx
    int 21h
    mov ax, 4202h               ; the end is now at 2
    mov bx, [handle]
    xor cx, cx
    xor dx, dx
    int 21h
    show 'end', ax
    mov ah, 3Eh
    mov bx, [handle]
    int 21h
    newline
    mov ax, 6C00h               ; extended open of what exists: opened (1)
    mov bx, 0002h
    xor cx, cx
    mov dx, 0001h
    mov si, name
    int 21h
    push ax                     ; the handle, which show does not keep
    show 'xopen', cx
    pop bx
    mov ah, 3Eh
    int 21h
    mov ah, 60h                 ; the true name
    mov si, name
    mov di, buffer
    push ds
    pop es
    int 21h
    mov si, buffer
.true:
    lodsb
    or al, al
    jz .trued
    mov dl, al
    mov ah, 02h
    int 21h
    jmp .true
.trued:
    putc ' '
    mov ax, 2901h               ; an FCB from a name
    mov si, fcbname
    mov di, fcb
    int 21h
    xor ah, ah
    show 'parse', ax
    mov al, [fcb]
    xor ah, ah
    show 'fcbdrv', ax
    mov ax, 3700h               ; the switch character
    int 21h
    xor dh, dh
    show 'switch', dx
    mov ax, 3305h               ; the boot drive
    int 21h
    xor dh, dh
    show 'boot', dx
    mov ah, 4Eh                 ; a pattern that matches nothing (18)
    xor cx, cx
    mov dx, none
    int 21h
    show 'nomatch', ax
    mov ah, 4Eh                 ; a name that is not there (2)
    xor cx, cx
    mov dx, missing
    int 21h
    show 'nofile', ax
    newline
    exit 0

word_out:                       ; " name=XXXX" for AX, the name at SI
    push ax
    putc ' '
    mov dx, si
    mov ah, 09h
    int 21h
    pop ax
    jmp hexword
    hexword_routine
name db 'NEW.TXT', 0
fcbname db 'b:foo.bar', 13
none db '*.XYZ', 0
missing db 'MISSING.TXT', 0
handle dw 0
second dw 0
fcb times 37 db 0
buffer times 128 db 0
