; CHARS.COM: a real DOS program on the demo drive. Shows the 256 characters
; of the screen's code page in a table of 16 x 16, written straight into
; text screen memory (B800h, or B000h in MDA) as many cells a row as the
; mode has columns, then waits for a key and clears the screen. Built with
; nasm.
org 100h
    mov ah, 0Fh
    int 10h                     ; AH columns, AL mode
    mov bx, 0B800h
    cmp al, 7
    jne .color
    mov bx, 0B000h
.color:
    mov es, bx
    mov bl, ah
    xor bh, bh
    shl bx, 1
    mov [row_bytes], bx         ; two bytes a cell
    cld
    xor di, di                  ; a blank screen of 25 rows
    mov ax, 0720h
    mov cl, 25
.clear:
    push cx
    mov cx, [row_bytes]
    shr cx, 1
    rep stosw
    pop cx
    dec cl
    jnz .clear

    xor dx, dx                  ; the title, dark on light, across the row
    call cell_at
    mov cx, [row_bytes]
    shr cx, 1
    mov ax, 7020h
    push di
    rep stosw
    pop di
    mov si, title
    mov ah, 70h
    call put

    mov dx, 0100h               ; the column heads
    call cell_at
    add di, 6
    mov ah, 0Fh
    xor bl, bl
.head:
    mov al, bl
    call digit
    stosw
    mov al, ' '
    stosw
    inc bl
    cmp bl, 16
    jb .head

    xor bl, bl                  ; row by row: the head, then 16 characters
.row:
    mov dh, bl
    add dh, 2
    xor dl, dl
    call cell_at
    mov ah, 0Fh
    mov al, bl
    call digit
    stosw
    mov al, '-'
    stosw
    add di, 2
    mov al, bl
    mov cl, 4
    shl al, cl                  ; the row's first code
    mov ah, 07h
    mov cx, 16
.cell:
    stosw
    inc di                      ; a blank between
    inc di
    inc al
    loop .cell
    inc bl
    cmp bl, 16
    jb .row

    mov dx, 1300h               ; row 19
    call cell_at
    mov si, press
    mov ah, 07h
    call put
    mov ah, 02h                 ; the cursor after it
    xor bh, bh
    mov dx, 1318h
    int 10h
    xor ah, ah                  ; a key
    int 16h
    mov ax, 0600h               ; the screen cleared for what comes next
    mov bh, 07h
    xor cx, cx
    mov dx, 184Fh
    int 10h
    xor ah, ah
    xor bh, bh
    mov ah, 02h
    xor dx, dx
    int 10h
    mov ax, 4C00h
    int 21h

; DI = the screen offset of row DH, column DL.
cell_at:
    push ax
    push dx
    mov al, dh
    xor ah, ah
    mul word [row_bytes]
    pop dx
    mov di, ax
    xor ah, ah
    mov al, dl
    shl ax, 1
    add di, ax
    pop ax
    ret

; Writes the ASCIIZ text at SI with attribute AH from DI on.
put:
    lodsb
    or al, al
    jz .done
    stosw
    jmp put
.done:
    ret

; AL (0-15) as a hex digit.
digit:
    add al, '0'
    cmp al, '9'
    jbe .done
    add al, 7
.done:
    ret

row_bytes dw 160
title db ' Character set - written into screen memory by a real DOS program', 0
press db 'Press any key to go back', 0
