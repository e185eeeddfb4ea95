; Writes "DIRECT" straight into text screen memory at row 2, column 10 of
; the current mode (B000h in MDA, else B800h; as many cells a row as int
; 10h 0Fh says), then prints a line through DOS.
%include "dos.inc"
org 100h
    mov ah, 0Fh
    int 10h                 ; AH columns, AL mode
    mov bx, 0B800h
    cmp al, 7
    jne .color
    mov bx, 0B000h
.color:
    mov es, bx
    mov al, ah
    xor ah, ah
    mov cl, 2
    mul cl                  ; row 2
    add ax, 10
    shl ax, 1
    mov di, ax
    mov si, text
    mov ah, 70h             ; black on grey
    cld
.put:
    lodsb
    or al, al
    jz .done
    stosw
    jmp .put
.done:
    print line
    exit 0
text db 'DIRECT', 0
line db 'through DOS', 13, 10, '$'
