; Prints "+", then runs itself through the command interpreter (COMSPEC
; with "/C NEST" and its own tail), and so on without end: each level keeps
; 4 KiB. Prints "error" and the code when 4Bh fails and ends, or with "s"
; in the tail spins there for ever; ends with the code its child ended with.
%include "dos.inc"
org 100h
    keep_4k
    putc '+'
    mov es, [2Ch]
    xor di, di
.scan:
    cmp byte [es:di], 0
    je .none
    mov si, comspec
    mov cx, comspec_end - comspec
    push di
    repe cmpsb
    pop bx
    je .found
    mov di, bx
    xor al, al
    mov cx, 0FFFFh
    repne scasb
    jmp .scan
.found:
    mov si, path
.copy:
    mov al, [es:di]
    mov [si], al
    inc di
    inc si
    test al, al
    jnz .copy
    push cs
    pop es
    mov si, 81h
    mov di, newtail + 9
    mov cl, [80h]
    xor ch, ch
    mov al, cl
    add al, 8
    mov [newtail], al
    rep movsb
    mov byte [di], 13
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
comspec db 'COMSPEC='
comspec_end:
error db ' error $'
newtail db 8, ' /C NEST'
    times 128 db 0
block dw 0, newtail, 0, 0FFFFh, 0, 0FFFFh, 0
path times 128 db 0
    times 256 db 0
stack_top:
