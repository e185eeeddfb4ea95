; Asks int 15h which palmtop this is: "HP 200LX", "HP 100LX", "HP 95LX"
; or "no palmtop".
%include "dos.inc"
org 100h
    mov ax, 4DD4h
    xor bx, bx
    int 15h
    cmp bx, 4850h           ; "HP": BH 'H', BL 'P'
    jne .none
    cmp cx, 0101h
    je .hp95
    cmp dh, 1
    je .hp200
    print hp100
    exit 0
.hp200:
    print hp200
    exit 0
.hp95:
    print hp95
    exit 0
.none:
    print none
    exit 1
hp200 db 'HP 200LX', 13, 10, '$'
hp100 db 'HP 100LX', 13, 10, '$'
hp95 db 'HP 95LX', 13, 10, '$'
none db 'no palmtop', 13, 10, '$'
