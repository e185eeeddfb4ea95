; SYSINFO.COM: a real DOS program on the demo drive. Shows the DOS version,
; the palmtop int 15h names, the memory DOS gave it and the date and
; time, then waits for a key. Built with nasm.
org 100h
    mov dx, title
    call say
    mov ah, 30h                 ; DOS version
    int 21h
    push ax
    mov dx, dosver
    call say
    pop ax
    push ax
    xor ah, ah
    call decimal
    mov dl, '.'
    call putc
    pop ax
    mov al, ah
    xor ah, ah
    cmp al, 10
    jae .minor
    push ax
    mov dl, '0'
    call putc
    pop ax
.minor:
    call decimal
    call crlf
    mov dx, machine             ; the palmtop's identification
    call say
    mov ax, 4DD4h
    xor bx, bx
    int 15h
    mov dx, nolx
    cmp bx, 4850h
    jne .named
    mov dx, lx95
    cmp cx, 0101h
    je .named
    mov dx, lx100
    or dh, dh
    jz .named
    mov dx, lx200
.named:
    call say
    mov dx, memory              ; what DOS gave the program: PSP to its top
    call say
    mov ax, [2]
    mov bx, cs
    sub ax, bx
    mov cl, 6
    shr ax, cl                  ; paragraphs to KiB
    call decimal
    mov dx, kib
    call say
    mov dx, today
    call say
    mov ah, 2Ah                 ; the date, year-month-day
    int 21h
    push dx
    mov ax, cx
    call decimal
    mov dl, '-'
    call putc
    pop dx
    push dx
    mov al, dh
    call two
    mov dl, '-'
    call putc
    pop dx
    mov al, dl
    call two
    mov dl, ' '
    call putc
    mov ah, 2Ch                 ; and the time
    int 21h
    push cx
    mov al, ch
    call two
    mov dl, ':'
    call putc
    pop cx
    mov al, cl
    call two
    call crlf
    call crlf
    mov dx, press
    call say
    mov ah, 08h                 ; a key, without echo
    int 21h
    call crlf
    mov ax, 4C00h
    int 21h

say:                            ; the $-string at DX
    mov ah, 09h
    int 21h
    ret
putc:
    mov ah, 02h
    int 21h
    ret
crlf:
    mov dl, 13
    call putc
    mov dl, 10
    jmp putc
two:                            ; AL as two digits
    xor ah, ah
    mov bl, 10
    div bl
    push ax
    mov dl, al
    add dl, '0'
    call putc
    pop ax
    mov dl, ah
    add dl, '0'
    jmp putc
decimal:                        ; AX in decimal
    xor cx, cx
    mov bx, 10
.split:
    xor dx, dx
    div bx
    push dx
    inc cx
    or ax, ax
    jnz .split
.show:
    pop dx
    add dl, '0'
    call putc
    loop .show
    ret

title   db 'System information (a real DOS program)', 13, 10, 13, 10, '$'
dosver  db 'DOS version   $'
machine db 'Machine       $'
lx200   db 'HP 200LX', 13, 10, '$'
lx100   db 'HP 100LX', 13, 10, '$'
lx95    db 'HP 95LX', 13, 10, '$'
nolx    db 'a PC, no palmtop', 13, 10, '$'
memory  db 'Its memory    $'
kib     db ' KiB', 13, 10, '$'
today   db 'Date and time $'
press   db 'Press any key to go back$'
