; Prints the command tail as DOS put it at PSP:80h (between [ and ]) and the
; names of the two FCBs at 5Ch and 6Ch, then ends with errorlevel 42.
%include "dos.inc"
org 100h
    putc '['
    mov cl, [80h]
    xor ch, ch
    mov si, 81h
.tail:
    jcxz .done
    mov dl, [si]
    mov ah, 02h
    int 21h
    inc si
    dec cx
    jmp .tail
.done:
    putc ']'
    mov si, 5Ch
    call fcb
    mov si, 6Ch
    call fcb
    newline
    exit 42
fcb:                ; " d:NAMEEXT" of the FCB at SI
    putc ' '
    mov dl, [si]
    add dl, '@'
    mov ah, 02h
    int 21h
    putc ':'
    mov cx, 11
.name:
    inc si
    mov dl, [si]
    mov ah, 02h
    int 21h
    loop .name
    ret
