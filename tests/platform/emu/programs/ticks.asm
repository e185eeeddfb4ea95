; Hooks int 1Ch with a handler that counts ticks, then waits with HLT for
; three of them or, with the argument B, runs ten times 65,536 LOOPs of its
; own work; puts the vector back and prints how many it counted.
%include "dos.inc"
org 100h
    mov ax, 351Ch
    int 21h
    mov [old], bx
    mov [old + 2], es
    mov ax, 251Ch
    mov dx, tick
    int 21h
    sti
    cmp byte [82h], 'B'
    je .busy
.wait:
    hlt
    cmp word [count], 3
    jb .wait
    jmp .done
.busy:
    mov bx, 10
.outer:
    xor cx, cx
.inner:
    loop .inner
    dec bx
    jnz .outer
.done:
    push ds
    mov ax, 251Ch
    lds dx, [old]
    int 21h
    pop ds
    mov ax, [count]
    call hexword
    newline
    exit 0
tick:
    inc word [cs:count]
    iret
    hexword_routine
old dd 0
count dw 0
