; Waits for the tick count of int 1Ah AH=00h to move on by the number of
; ticks its argument gives (two hex digits), each time checking that the
; count at 0040:006C read just before or just after is the same; first
; reads counter 0 through port 43h's latch twice, 1,000 instructions apart.
; Prints the ticks seen, 0001 when every read agreed with 0040:006C, the
; midnight flag of any read (AL), 0001 when the two counter values differ,
; and the last count, high word first.
%include "dos.inc"
org 100h
    mov al, [82h]
    call digit
    shl al, 4
    mov bl, al
    mov al, [83h]
    call digit
    or bl, al
    xor bh, bh
    mov [want], bx
    call counter
    mov [port], ax
    mov cx, 1000
.pause:
    loop .pause
    call counter
    cmp ax, [port]
    je .same
    mov byte [differ], 1
.same:
    xor ah, ah
    int 1Ah
    mov [last], dx
    or [midnight], al
    xor bx, bx
    mov es, bx
.loop:
    mov bx, [es:46Ch]
    xor ah, ah
    int 1Ah
    or [midnight], al
    cmp dx, bx
    je .agrees
    cmp dx, [es:46Ch]
    je .agrees
    mov byte [agree], 0
.agrees:
    mov [high], cx
    cmp dx, [last]
    je .loop
    mov [last], dx
    inc word [moved]
    mov ax, [moved]
    cmp ax, [want]
    jb .loop
    mov ax, [moved]
    call hexword
    putc ' '
    mov al, [agree]
    xor ah, ah
    call hexword
    putc ' '
    mov al, [midnight]
    xor ah, ah
    call hexword
    putc ' '
    mov al, [differ]
    xor ah, ah
    call hexword
    putc ' '
    mov ax, [high]
    call hexword
    mov ax, [last]
    call hexword
    newline
    exit 0
; Counter 0 latched, low byte then high, in AX.
counter:
    xor al, al
    out 43h, al
    in al, 40h
    mov ah, al
    in al, 40h
    xchg al, ah
    ret
digit:
    sub al, '0'
    cmp al, 9
    jbe .done
    sub al, 7
.done:
    ret
    hexword_routine
want dw 0
moved dw 0
last dw 0
high dw 0
port dw 0
agree db 1
midnight db 0
differ db 0
