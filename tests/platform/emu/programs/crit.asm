; Changes the write-protected folder C:\RO: creates NEW.TXT, or by the
; tail "d" deletes OLD.TXT, "m" makes a folder, "n" renames OLD.TXT. DOS's
; own critical error handler asks; with the tail "h" the program's handler
; counts its calls, keeps AX and answers fail. Prints the error, the calls
; and AX.
%include "dos.inc"
org 100h
    cmp byte [82h], 'h'
    jne .change
    mov ax, 2524h
    mov dx, handler
    int 21h
.change:
    mov al, [82h]
    mov dx, old
    mov ah, 41h
    cmp al, 'd'
    je .call
    mov ah, 56h
    mov di, name
    cmp al, 'n'
    je .call
    mov dx, name
    mov ah, 39h
    cmp al, 'm'
    je .call
    mov ah, 3Ch
    xor cx, cx
.call:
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
old db 'C:\RO\OLD.TXT', 0
made db 'made$'
count dw 0
seen dw 0
