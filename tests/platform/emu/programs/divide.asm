; Prints "before", then runs the divide error its tail names, then "after"
; with errorlevel 7. In upper case the program hooks int 0 and int 4 first:
; its handler prints "caught" and ends with errorlevel 5.
;   z: DIV by zero            q: DIV whose quotient overflows
;   a: AAM 0                  o: INTO with the overflow flag set
;   w: IDIV of DX:AX 8000:0000 by -1 (-2^31)
;   m: IDIV of DX:AX FFFF:8000 by -1 (-2^15)
;   d: IDIV of EDX:EAX 80000000:00000000 by -1 (-2^63)
;   p: the same as w behind two operand-size prefixes, which cancel
%include "dos.inc"
org 100h
    mov bl, [82h]
    cmp bl, 'a'
    jae .plain
    or bl, 20h
    mov ax, 2500h
    mov dx, handler
    int 21h
    mov ax, 2504h
    int 21h
.plain:
    push bx
    print before
    pop bx
    cmp bl, 'z'
    je .div0
    cmp bl, 'q'
    je .quot
    cmp bl, 'a'
    je .aam
    cmp bl, 'o'
    je .into
    cmp bl, 'w'
    je .w
    cmp bl, 'm'
    je .m
    cmp bl, 'd'
    je .d
    cmp bl, 'p'
    je .p
    jmp .done
.div0:
    mov ax, 5
    xor cl, cl
    div cl
    jmp .done
.quot:
    mov ax, 1000h
    mov cl, 1
    div cl
    jmp .done
.aam:
    db 0D4h, 00h
    jmp .done
.into:
    mov al, 7Fh
    add al, 1
    into
    jmp .done
.w:
    mov dx, 8000h
    xor ax, ax
    mov cx, -1
    idiv cx
    jmp .done
.m:
    mov dx, 0FFFFh
    mov ax, 8000h
    mov cx, -1
    idiv cx
    jmp .done
.d:
    mov edx, 80000000h
    xor eax, eax
    mov ecx, -1
    idiv ecx
    jmp .done
.p:
    xor edx, edx
    mov dx, 8000h
    xor eax, eax
    mov ecx, 0FFFFh
    db 66h, 66h
    idiv cx
.done:
    print after
    exit 7
handler:
    push cs
    pop ds
    print caught
    exit 5
before db 'before $'
after db 'after$'
caught db 'caught$'
