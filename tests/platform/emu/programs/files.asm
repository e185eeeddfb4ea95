; Files in a subfolder by handle: make SUB, create SUB\A.TXT, write, seek,
; read back, list SUB with find first/next, rename, delete; then CD into
; SUB and back. Each step prints what it got; a failure prints "!" and the
; error code and ends with errorlevel 1.
%include "dos.inc"
org 100h
%macro check 0
    jnc %%ok
    jmp failed
%%ok:
%endmacro
    mov ah, 39h
    mov dx, subdir
    int 21h
    check
    mov ah, 3Ch             ; create
    xor cx, cx
    mov dx, afile
    int 21h
    check
    mov [handle], ax
    mov bx, ax
    mov ah, 40h             ; write 11 bytes
    mov cx, 11
    mov dx, text
    int 21h
    check
    mov ax, 4200h           ; seek to 6
    mov bx, [handle]
    xor cx, cx
    mov dx, 6
    int 21h
    check
    mov ah, 3Fh             ; read 16: gets "world"
    mov bx, [handle]
    mov cx, 16
    mov dx, buffer
    int 21h
    check
    mov bx, ax
    mov byte [buffer + bx], '$'
    print buffer
    newline
    mov ah, 3Eh
    mov bx, [handle]
    int 21h
    check
    mov ah, 56h             ; rename
    mov dx, afile
    mov di, bfile
    push ds
    pop es
    int 21h
    check
    mov ah, 3Ch             ; and one more file to find
    xor cx, cx
    mov dx, cfile
    int 21h
    check
    mov bx, ax
    mov ah, 3Eh
    int 21h
    mov ah, 1Ah             ; DTA
    mov dx, dta
    int 21h
    mov ah, 4Eh
    mov cx, 10h
    mov dx, pattern
    int 21h
    check
.found:
    mov si, dta + 30
.name:
    lodsb
    or al, al
    jz .named
    mov dl, al
    mov ah, 02h
    int 21h
    jmp .name
.named:
    putc ' '
    mov ah, 4Fh
    int 21h
    jnc .found
    newline
    mov ah, 41h
    mov dx, bfile
    int 21h
    check
    mov ah, 41h
    mov dx, bfile           ; gone now: error 2
    int 21h
    jc .gone
    jmp failed
.gone:
    mov ah, 3Bh
    mov dx, subdir
    int 21h
    check
    mov ah, 47h
    xor dl, dl
    mov si, buffer
    int 21h
    check
    mov si, buffer
.cwd:
    lodsb
    or al, al
    jz .cwdend
    mov dl, al
    mov ah, 02h
    int 21h
    jmp .cwd
.cwdend:
    newline
    mov ah, 3Bh
    mov dx, up
    int 21h
    check
    exit 0
failed:
    push ax
    putc '!'
    pop ax
    call hexword
    newline
    exit 1
    hexword_routine
subdir db 'SUB', 0
afile db 'SUB\A.TXT', 0
bfile db 'sub\b.txt', 0
cfile db 'SUB\C.DAT', 0
pattern db 'SUB\*.*', 0
up db '..', 0
text db 'hello world'
handle dw 0
buffer times 80 db 0
dta times 43 db 0
