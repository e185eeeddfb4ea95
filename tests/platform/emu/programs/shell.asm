; Runs its tail through the command interpreter, as a DOS shell-out does:
; the program COMSPEC names, with "/C" and the tail. Prints the code 4Dh
; gives.
%include "dos.inc"
org 100h
    keep_4k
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
    mov di, newtail + 4
    mov cl, [80h]
    xor ch, ch
    mov al, cl
    add al, 3
    mov [newtail], al
    rep movsb
    mov byte [di], 13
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
comspec db 'COMSPEC='
comspec_end:
none db 'no interpreter$'
block dw 0, newtail, 0, 5Ch, 0, 6Ch, 0
newtail db 0, ' /C'
    times 130 db 0
path times 128 db 0
    times 200h db 0
stack_top:
