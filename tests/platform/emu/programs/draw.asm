; Mode 6 from both sides. The command tail's first letter says how:
;   B  a diagonal line (0,0)-(99,99) and the outline of the box
;      (200,50)-(299,149), set bit by bit in screen memory at B800h;
;   G  the same through the graphics services of int 5Fh, then the whole
;      screen memory read back, the screen cleared by a mode switch and
;      what was read written again, so only a faithful read-back shows it;
;   F  the 8 x 8 font's "A" from the address int 5Fh function 10h gives,
;      copied into screen memory at (0,0), and the same letter drawn by
;      the services' text at (16,0);
;   I  the line through B800h, then int 5Fh get image of (0,0)-(31,31) into
;      the program's buffer and put image of it at (400,100).
%include "dos.inc"
org 100h
    mov ax, 0006h
    int 10h
    mov ax, 0B800h
    mov es, ax
    mov al, [82h]           ; the tail's first letter, after its blank
    cmp al, 'G'
    je services
    cmp al, 'F'
    je font
    cmp al, 'I'
    je image
    call line_direct
    call box_direct
    exit 0

services:
    mov ah, 08h             ; position (0,0)
    xor cx, cx
    xor dx, dx
    int 5Fh
    mov ah, 06h             ; line to (99,99)
    mov cx, 99
    mov dx, 99
    int 5Fh
    mov ah, 08h             ; position (200,50)
    mov cx, 200
    mov dx, 50
    int 5Fh
    mov ax, 0500h           ; outline to (299,149)
    mov cx, 299
    mov dx, 149
    int 5Fh
    push ds
    push es
    pop ds                  ; from B800h
    push cs
    pop es                  ; into the buffer
    xor si, si
    mov di, saved
    mov cx, 2000h
    cld
    rep movsw
    pop ds
    mov ax, 0006h           ; a fresh, blank screen
    int 10h
    mov ax, 0B800h
    mov es, ax
    mov si, saved
    xor di, di
    mov cx, 2000h
    rep movsw
    exit 0

font:
    mov ax, 1000h
    mov cx, 0808h
    int 5Fh                 ; DX:AX the 8 x 8 font
    push dx
    push ax
    mov ds, dx
    mov si, ax
    add si, 'A' * 16        ; eight words a code
    xor bx, bx              ; the row
.row:
    lodsw
    mov al, ah              ; the eight pixels are the high byte
    push ax
    call row_offset         ; DI of row BX, column 0
    pop ax
    mov [es:di], al
    inc bx
    cmp bx, 8
    jb .row
    push cs
    pop ds
    pop di
    pop ax                  ; the font's segment
    mov es, ax
    mov ah, 11h             ; made current
    int 5Fh
    push cs
    pop es
    mov ah, 0Fh
    mov cx, 16
    xor dx, dx
    mov di, letter
    int 5Fh
    exit 0

image:
    call line_direct
    push cs
    pop es
    mov ah, 0Dh
    xor cx, cx
    xor dx, dx
    mov si, 31
    mov bp, 31
    mov di, saved
    int 5Fh
    mov ax, 0E00h           ; replace
    mov cx, 400
    mov dx, 100
    mov di, saved
    int 5Fh
    exit 0

; DI = the offset of row BX, column 0, in screen memory.
row_offset:
    mov ax, bx
    shr ax, 1
    mov cx, 80
    mul cx
    mov di, ax
    test bl, 1
    jz .even
    add di, 2000h
.even:
    ret

; Sets pixel (CX, BX); keeps CX and BX.
plot:
    push cx
    call row_offset
    pop cx
    mov ax, cx
    shr ax, 3
    add di, ax
    push cx
    and cl, 7
    mov al, 80h
    shr al, cl
    or [es:di], al
    pop cx
    ret

line_direct:
    xor cx, cx
.next:
    mov bx, cx
    call plot
    inc cx
    cmp cx, 100
    jb .next
    ret

box_direct:
    mov cx, 200             ; top and bottom edges
.across:
    mov bx, 50
    call plot
    mov bx, 149
    call plot
    inc cx
    cmp cx, 300
    jb .across
    mov bx, 50              ; left and right edges
.down:
    mov cx, 200
    call plot
    mov cx, 299
    call plot
    inc bx
    cmp bx, 150
    jb .down
    ret

letter db 'A', 0
saved:
