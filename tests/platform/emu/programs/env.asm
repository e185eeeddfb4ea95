; Prints each string of the environment on a line, then the program's own
; path, which follows the environment's double NUL and the word 1.
%include "dos.inc"
org 100h
    mov es, [2Ch]
    xor si, si
.var:
    cmp byte [es:si], 0
    je .end
.char:
    mov dl, [es:si]
    inc si
    or dl, dl
    jz .line
    mov ah, 02h
    int 21h
    jmp .char
.line:
    newline
    jmp .var
.end:
    inc si
    cmp word [es:si], 1
    jne .bad
    add si, 2
    putc '='
.path:
    mov dl, [es:si]
    or dl, dl
    jz .ok
    mov ah, 02h
    int 21h
    inc si
    jmp .path
.ok:
    newline
    exit 0
.bad:
    exit 1
