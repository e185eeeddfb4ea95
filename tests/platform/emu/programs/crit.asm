; Changes the write-protected folder C:\RO: creates NEW.TXT, or by the
; tail "d" deletes OLD.TXT, "m" makes a folder, "n" renames OLD.TXT; or by
; "r" reads D:\FILE.TXT, whose drive's folder may be gone ("e": opened with
; 6Ch). DOS's own
; critical error handler asks; with "h" before the letter the program's
; handler counts its calls, keeps AX and DI and answers fail. Prints the
; error, the calls and the AX and DI the handler saw.
%include "dos.inc"
org 100h
    mov si, 82h
    cmp byte [si], 'h'
    jne .change
    mov ax, 2524h
    mov dx, handler
    int 21h
    inc si
.change:
    mov al, [si]
    cmp al, 'r'
    je .read
    cmp al, 'e'
    je .extended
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
.extended:
    mov ax, 6C00h
    xor bx, bx
    xor cx, cx
    mov dx, 1               ; open it if it is there, else fail
    mov si, card
    int 21h
    jc .failed
    jmp .opened
.read:
    mov ax, 3D00h
    mov dx, card
    int 21h
    jc .failed
.opened:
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
name db 'C:\RO\NEW.TXT', 0
old db 'C:\RO\OLD.TXT', 0
card db 'D:\FILE.TXT', 0
made db 'made$'
bytes db '    $'
count dw 0
seen_ax dw 0
seen_di dw 0
