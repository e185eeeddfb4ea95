; Memory blocks: shrink the program's own block, allocate one, grow it,
; shrink it, free it; then the errors DOS gives: 8 with the largest block
; for too much, 9 for a block that is none. Prints each result code.
%include "dos.inc"
org 100h
    mov sp, 1000h
    mov ah, 4Ah             ; keep 4 KiB
    mov bx, 100h
    int 21h
    call result
    mov ah, 48h             ; 256 paragraphs
    mov bx, 100h
    int 21h
    call result
    mov [block], ax
    mov es, ax
    mov word [es:0], 1234h
    mov ah, 4Ah             ; grown to 512
    mov bx, 200h
    int 21h
    call result
    mov ah, 4Ah             ; shrunk to 16
    mov bx, 10h
    int 21h
    call result
    mov ax, [es:0]          ; what it held stays
    cmp ax, 1234h
    jne .bad
    mov ah, 49h
    int 21h
    call result
    mov ah, 48h             ; everything: error 8, and BX the most there is
    mov bx, 0FFFFh
    int 21h
    call result
    cmp bx, 9000h
    jb .bad
    mov ah, 48h             ; which can then be had
    int 21h
    call result
    mov ax, [block]         ; not a block: error 9
    inc ax
    mov es, ax
    mov ah, 49h
    int 21h
    call result
    newline
    exit 0
.bad:
    exit 1
result:                     ; "ok " or the error number and a blank; keeps AX, BX
    jc .error
    push ax
    print ok
    pop ax
    ret
.error:
    push bx
    call hexword
    putc ' '
    pop bx
    ret
    hexword_routine
ok db 'ok $'
block dw 0
