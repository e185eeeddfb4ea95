; Waits in a loop on the keyboard's status: int 21h 0Bh, ending with code 3
; when a key comes; or, with the tail "on", BREAK ON and int 16h 01h with a
; DOS call (2Ch) between, forever.
%include "dos.inc"
org 100h
    cmp byte [82h], 'o'
    je .bios
.dos:
    mov ah, 0Bh
    int 21h
    test al, al
    jz .dos
    print got
    exit 3
.bios:
    mov ax, 3301h
    mov dl, 1
    int 21h
.poll:
    mov ah, 01h
    int 16h
    mov ah, 2Ch
    int 21h
    jmp .poll
got db 'key$'
