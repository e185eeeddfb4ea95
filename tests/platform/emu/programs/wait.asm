; Waits four ticks by the BIOS's count at 0040:006C, as delay loops do,
; then ends with errorlevel 5.
org 100h
    xor ax, ax
    mov es, ax
    mov bx, [es:046Ch]
    add bx, 4
.wait:
    cmp [es:046Ch], bx
    jb .wait
    mov ax, 4C05h
    int 21h
