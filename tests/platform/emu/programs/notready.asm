; Opens D:\FILE.TXT, whose drive's folder may be gone, and prints its first
; bytes; or the error, the calls of its own int 24h handler and the AX and
; DI that handler saw. With the tail "h" the handler is hooked: it counts
; its calls, keeps AX and DI and answers fail.
%include "dos.inc"
org 100h
    cmp byte [82h], 'h'
    jne .open
    mov ax, 2524h
    mov dx, handler
    int 21h
.open:
    mov ax, 3D00h
    mov dx, name
    int 21h
    jc .failed
    mov bx, ax
    mov ah, 3Fh
    mov cx, 4
    mov dx, bytes
    int 21h
    print bytes
    exit 0
.failed:
    call hexword
    putc ' '
    mov ax, [count]
    call hexword
    putc ' '
    mov ax, [seen_ax]
    call hexword
    putc ' '
    mov ax, [seen_di]
    call hexword
    newline
    exit 1
handler:
    inc word [cs:count]
    mov [cs:seen_ax], ax
    mov [cs:seen_di], di
    mov al, 3
    iret
    hexword_routine
name db 'D:\FILE.TXT', 0
bytes db '    $'
count dw 0
seen_ax dw 0
seen_di dw 0
