; Mode 4 (CGA 320 x 200, four colours): four bands of 50 rows in colours
; 0 to 3, written into both banks at B800h, the palette register changed
; on the way (the palmtop's greys do not follow it); then one pixel of
; colour 3 at (1, 0) with int 10h AH=0Ch.
org 100h
    mov ax, 0004h
    int 10h
    mov ax, 0B101h              ; palette 1 (0Bh with BH=1)
    mov bx, 0101h
    mov ah, 0Bh
    int 10h
    mov ax, 0B800h
    mov es, ax
    xor dx, dx                  ; row
.row:
    mov ax, dx                  ; the band's colour, in every pixel of a byte
    mov bl, 50
    div bl
    mov bx, band_bytes
    xlat
    mov di, dx
    shr di, 1
    imul di, di, 80
    test dx, 1
    jz .even
    add di, 2000h
.even:
    mov cx, 80
    rep stosb
    inc dx
    cmp dx, 200
    jb .row
    mov ax, 0C03h               ; colour 3 at (1, 0)
    mov cx, 1
    xor dx, dx
    int 10h
    mov ax, 4C00h
    int 21h
band_bytes db 00h, 55h, 0AAh, 0FFh
