; Creates C:\RO\NEW.TXT in a write-protected folder. DOS's own critical
; error handler asks; with the tail "h" the program's handler counts its
; calls, keeps AX and answers fail. Prints the error, the calls and AX.
%include "dos.inc"
org 100h
    cmp byte [82h], 'h'
    jne .create
    mov ax, 2524h
    mov dx, handler
    int 21h
.create:
    mov ah, 3Ch
    xor cx, cx
    mov dx, name
    int 21h
    jc .failed
    print made
    exit 0
.failed:
    call hexword
    putc ' '
    mov ax, [count]
    call hexword
    putc ' '
    mov ax, [seen]
    call hexword
    newline
    exit 1
handler:
    inc word [cs:count]
    mov [cs:seen], ax
    mov al, 3
    iret
    hexword_routine
name db 'C:\RO\NEW.TXT', 0
made db 'made$'
count dw 0
seen dw 0
