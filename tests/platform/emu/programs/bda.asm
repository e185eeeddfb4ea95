; Sets each video mode of the palmtop in turn (the arguments' bytes, as
; digits: "3 0 6"; Z first takes the 64 x 18 zoom, as int 10h D0h sets
; it) and prints, after each, the BIOS data area's video
; fields as a PC BIOS leaves them: page 0's cursor (set to row 3, column
; 5 first), the mode, equipment word, columns, page size and offset, cursor
; shape, active page, CRTC base, mode and palette registers, rows less one
; and character height; then int 10h 0Fh's AX and int 11h.
%include "dos.inc"
org 100h
    mov si, 81h
.next:
    lodsb
    cmp al, 13
    je .done
    cmp al, ' '
    je .next
    cmp al, 'Z'
    jne .mode
    mov ax, 0D081h
    int 10h
    jmp .next
.mode:
    sub al, '0'
    xor ah, ah
    int 10h
    mov ah, 02h                 ; the cursor to row 3, column 5
    xor bh, bh
    mov dx, 0305h
    int 10h
    push si
    mov si, fields
.field:
    mov bx, [si]
    cmp bx, -1
    je .line_end
    xor ax, ax
    mov es, ax
    mov ax, [es:bx]
    cmp byte [si + 2], 1
    jne .word
    xor ah, ah
.word:
    push si
    call hexword
    putc ' '
    pop si
    add si, 3
    jmp .field
.line_end:
    mov ah, 0Fh
    int 10h
    call hexword
    putc ' '
    int 11h
    call hexword
    newline
    pop si
    jmp .next
.done:
    mov ax, 0003h
    int 10h
    exit 0
    hexword_routine
; address, size (1 byte, 2 word)
fields:
    dw 450h
    db 2
    dw 449h
    db 1
    dw 410h
    db 2
    dw 44Ah
    db 2
    dw 44Ch
    db 2
    dw 44Eh
    db 2
    dw 460h
    db 2
    dw 462h
    db 1
    dw 463h
    db 2
    dw 465h
    db 1
    dw 466h
    db 1
    dw 484h
    db 1
    dw 485h
    db 2
    dw -1
