; SKETCH.COM: a real DOS program on the demo drive that draws on the
; palmtop's 640 x 200 screen: a frame, a fan of lines, a patterned box and
; text through the graphics services of int 5Fh, and a grey strip set byte
; by byte in the screen memory at B800h (even rows at 0000h, odd rows at
; 2000h). Waits for a key, then goes back to text mode. Built with nasm.
org 100h
    mov ax, 0006h               ; 640 x 200 graphics
    int 10h
    xor cx, cx                  ; the frame
    xor dx, dx
    mov ah, 08h
    int 5Fh
    mov ax, 0500h
    mov cx, 639
    mov dx, 199
    int 5Fh

    mov bx, 8                   ; a fan from the bottom left corner
.fan:
    mov ah, 08h
    mov cx, 8
    mov dx, 191
    int 5Fh
    mov ah, 06h
    mov cx, bx
    mov dx, 40
    int 5Fh
    add bx, 24
    cmp bx, 392
    jbe .fan

    mov ah, 01h                 ; a box filled with a pattern
    mov di, pattern
    push ds
    pop es
    int 5Fh
    mov ah, 08h
    mov cx, 420
    mov dx, 60
    int 5Fh
    mov ax, 0502h
    mov cx, 620
    mov dx, 120
    int 5Fh
    mov ah, 08h
    mov cx, 420
    mov dx, 60
    int 5Fh
    mov ax, 0500h
    mov cx, 620
    mov dx, 120
    int 5Fh

    mov cx, 100Ch               ; text in the 16 x 12 font
    call font
    mov ah, 0Fh
    mov cx, 120
    mov dx, 12
    mov di, heading
    int 5Fh
    mov cx, 0808h               ; and in the 8 x 8 font
    call font
    mov ah, 0Fh
    mov cx, 420
    mov dx, 180
    mov di, press
    int 5Fh

    mov ax, 0B800h              ; a grey strip, straight into screen memory
    mov es, ax
    mov bx, 140                 ; rows 140 to 169, bytes 53 to 77
.strip:
    mov ax, bx
    shr ax, 1
    mov cx, 80
    mul cx
    mov di, ax
    test bl, 1
    mov al, 0AAh
    jz .even
    add di, 2000h
    mov al, 55h
.even:
    add di, 53
    mov cx, 25
    cld
    rep stosb
    inc bx
    cmp bx, 170
    jb .strip

    xor ah, ah                  ; a key
    int 16h
    mov ax, 0003h               ; back to text
    int 10h
    mov ax, 4C00h
    int 21h

; Makes font CX current: its address from function 10h, given to 11h.
; ES is DS again after it.
font:
    mov ax, 1000h
    int 5Fh
    mov es, dx
    mov di, ax
    mov ah, 11h
    int 5Fh
    push ds
    pop es
    ret

pattern db 88h, 44h, 22h, 11h, 88h, 44h, 22h, 11h
heading db 'Drawn by a real DOS program', 0
press db 'Press any key to go back', 0
