; An MZ .EXE with a header of its own: two relocations (the data segment
; and a far pointer), a stack segment, an entry point past the start.
; Prints its data string through both, then ends with errorlevel 9.
%define OFF(x) ((x) - image)
%define SEG(x) (OFF(x) / 16)
    db 'MZ'
    dw (file_end - $$) % 512        ; bytes in the last page
    dw (file_end - $$ + 511) / 512  ; pages
    dw 2                            ; relocations
    dw (image - $$) / 16            ; header paragraphs
    dw 10h                          ; minimum allocation
    dw 0FFFFh                       ; maximum allocation
    dw SEG(stack)                   ; SS
    dw 100h                         ; SP
    dw 0                            ; checksum
    dw OFF(start)                   ; IP
    dw 0                            ; CS
    dw relocs - $$                  ; relocation table
    dw 0                            ; overlay
relocs:
    dw OFF(fix1) + 1, 0
    dw OFF(farptr) + 2, 0
    align 16, db 0
image:                              ; the code segment: offsets from here
    db 90h, 90h                     ; the entry is not at offset 0
start:
fix1:
    mov ax, SEG(data)               ; relocated to where data landed
    mov ds, ax
    mov dx, OFF(message) - OFF(data)
    mov ah, 09h
    int 21h
    les bx, [cs:OFF(farptr)]
    mov dx, bx
    push es
    pop ds
    mov ah, 09h
    int 21h
    mov ax, ss                      ; the stack segment relocated too
    mov bx, cs
    sub ax, bx
    cmp ax, SEG(stack)
    jne bad
    mov ax, 4C09h
    int 21h
bad:
    mov ax, 4C01h
    int 21h
farptr:
    dw OFF(second) - OFF(data), SEG(data)
    align 16, db 0
data:
message db 'relocated data', 13, 10, '$'
second db 'far pointer too', 13, 10, '$'
    align 16, db 0
stack:
    times 256 db 0
file_end:
    db 'overlay data that is not loaded'
