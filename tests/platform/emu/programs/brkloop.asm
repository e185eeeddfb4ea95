; Waits in a loop on the keyboard's status: int 21h 0Bh, ending with code 3
; when a key comes; or, with the tail "on", BREAK ON and int 16h 01h with a
; DOS call (2Ch) between, forever. With the tail "h" it hooks int 1Bh
; first, counting its calls, and prints the count and 0040:0071 at the key.
%include "dos.inc"
org 100h
    cmp byte [82h], 'o'
    je .bios
    cmp byte [82h], 'h'
    jne .dos
    mov ax, 251Bh
    mov dx, break_key
    int 21h
.dos:
    mov ah, 0Bh
    int 21h
    test al, al
    jz .dos
    print got
    cmp byte [82h], 'h'
    jne .end
    putc ' '
    mov ax, [count]
    call hexword
    putc ' '
    mov ax, 40h
    mov es, ax
    mov al, [es:71h]
    xor ah, ah
    call hexword
.end:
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
break_key:
    inc word [cs:count]
    iret
    hexword_routine
got db 'key$'
count dw 0
