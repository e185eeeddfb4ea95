; Polls the keyboard (int 16h 01h) until a key comes and prints it; then
; reads a line with int 21h 0Ah and prints it between [ and ].
%include "dos.inc"
org 100h
.poll:
    mov ah, 01h
    int 16h
    jz .poll
    xor ah, ah
    int 16h
    mov [key], al
    print got
    newline
    mov ah, 0Ah
    mov dx, line
    int 21h
    putc 10
    putc '['
    mov cl, [line + 1]
    xor ch, ch
    mov si, line + 2
.show:
    jcxz .done
    lodsb
    mov dl, al
    mov ah, 02h
    int 21h
    dec cx
    jmp .show
.done:
    putc ']'
    newline
    exit 0
got db 'key '
key db '?$'
line db 20, 0
    times 21 db 0
