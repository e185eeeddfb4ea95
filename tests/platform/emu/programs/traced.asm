; Five instructions, then ends with errorlevel 7: the program TRACER
; steps through.
org 100h
    mov cx, 3
.again:
    loop .again
    mov ax, 4C07h
    int 21h
