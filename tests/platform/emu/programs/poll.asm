; Looks at the keyboard with int 16h AH=01h once per 50,000 instructions
; of its own work, as a game looks once a frame; prints each key it then
; reads and the tick count's low word when it came, until Esc.
%include "dos.inc"
org 100h
.look:
    mov ah, 01h
    int 16h
    jnz .key
    mov cx, 50000
.work:
    loop .work
    jmp .look
.key:
    xor ah, ah
    int 16h
    cmp al, 27
    je .done
    putc al
    putc ' '
    xor ax, ax
    mov es, ax
    mov ax, [es:46Ch]
    call hexword
    newline
    jmp .look
.done:
    exit 0
    hexword_routine
