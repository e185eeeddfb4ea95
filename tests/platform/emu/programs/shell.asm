; Runs its tail through the command interpreter, as a DOS shell-out does:
; the program COMSPEC names, with "/C" and the tail. Prints the code 4Dh
; gives.
%include "dos.inc"
org 100h
    keep_4k
    call find_comspec
    jc .none
    append_tail 3
    mov [block + 4], cs
    mov dx, path
    mov bx, block
    mov ax, 4B00h
    int 21h
    jc .none
    mov ah, 4Dh
    int 21h
    call hexword
    newline
    exit 0
.none:
    print none
    exit 1
    hexword_routine
    comspec_routine
none db 'no interpreter$'
block dw 0, newtail, 0, 5Ch, 0, 6Ch, 0
newtail db 0, ' /C'
    times 130 db 0
path times 128 db 0
    times 200h db 0
stack_top:
