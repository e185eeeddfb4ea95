; Steps through TRACED.COM as a debugger does: loads it with int 21h
; AX=4B01h, takes its start from the parameter block and its starting AX
; from its stack, puts its own PSP back as the current one (50h) and the
; child's end in the child's PSP (int 22h at 0Ah); then makes the child
; current again, hooks int 1 and goes into it with the trap flag set. Prints
; whether 62h gave the child's PSP after the load, the child's SP and AX,
; whether 62h gave its own after 50h, the steps counted and the child's
; code (4Dh).
%include "dos.inc"
org 100h
    keep_4k
    mov [own], cs
    mov word [block + 4], cs    ; the tail's segment
    mov word [block + 8], cs
    mov word [block + 12], cs
    mov ax, 4B01h
    mov dx, child
    mov bx, block
    push cs
    pop es
    int 21h
    jc .failed
    mov ah, 62h                 ; the child is the current program now
    int 21h
    mov ax, 0
    cmp bx, [block + 14h]       ; a .COM's CS is its PSP
    jne .not_child
    inc ax
.not_child:
    call hexword
    putc ' '
    mov es, [block + 10h]       ; its starting AX, at SS:SP
    mov si, [block + 0Eh]
    mov ax, si
    call hexword
    putc ' '
    mov ax, [es:si]
    call hexword
    putc ' '
    mov ah, 50h                 ; this program current again
    mov bx, [own]
    int 21h
    mov ah, 62h
    int 21h
    xor ax, ax
    cmp bx, [own]
    jne .not_own
    inc ax
.not_own:
    call hexword
    putc ' '
    mov es, [block + 14h]       ; the child ends at .ended
    mov word [es:0Ah], .ended
    mov [es:0Ch], cs
    mov ax, 2501h
    mov dx, step
    int 21h
    mov ah, 50h
    mov bx, [block + 14h]
    int 21h
    mov [stack], sp
    cli
    mov ss, [block + 10h]
    mov sp, [block + 0Eh]
    add sp, 2                   ; the starting AX taken off
    sti
    push word 0302h             ; IF and TF
    push word [cs:block + 14h]
    push word [cs:block + 12h]
    mov ds, [cs:block + 14h]
    iret
.ended:
    push cs
    pop ds
    cli
    push cs
    pop ss
    mov sp, [stack]
    sti
    mov ax, [steps]
    call hexword
    putc ' '
    mov ah, 4Dh
    int 21h
    call hexword
    newline
    exit 0
.failed:
    call hexword
    newline
    exit 1
step:
    inc word [cs:steps]
    iret
    hexword_routine
child db 'TRACED.COM', 0
tail db 0, 13
block dw 0, tail, 0, fcb, 0, fcb, 0
      dw 0, 0, 0, 0
fcb db 0, '           ', 0, 0, 0, 0
own dw 0
stack dw 0
steps dw 0
    times 512 db 0
stack_top:
