; Prints "+", then runs itself through the command interpreter (COMSPEC
; with "/C NEST" and its own tail), and so on without end: each level keeps
; 4 KiB. Prints "error" and the code when 4Bh fails and ends, or with "s"
; in the tail spins there for ever; ends with the code its child ended with.
%include "dos.inc"
org 100h
    keep_4k
    putc '+'
    call find_comspec
    jc .none
    append_tail 8
    mov [block + 4], cs
    mov dx, path
    mov bx, block
    mov ax, 4B00h
    int 21h
    jc .failed
    mov ah, 4Dh
    int 21h
    mov ah, 4Ch
    int 21h
.failed:
    push ax
    print error
    pop ax
    call hexword
    cmp byte [82h], 's'
    jne .end
.spin:
    jmp .spin
.end:
    exit 1
.none:
    exit 2
hexword_routine
comspec_routine
error db ' error $'
newtail db 8, ' /C NEST'
    times 128 db 0
block dw 0, newtail, 0, 0FFFFh, 0, 0FFFFh, 0
path times 128 db 0
    times 256 db 0
stack_top:
