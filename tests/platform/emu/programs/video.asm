; The BIOS text services on the machine's screen: clear it with 06h, write
; with 09h, 0Ah, 0Eh and 13h, read a cell back with 08h, scroll a window
; down with 07h. Ends with errorlevel 0 when 08h read what 09h wrote.
org 100h
    mov ax, 0600h               ; clear, yellow on blue (1Eh)
    mov bh, 1Eh
    xor cx, cx
    mov dx, 184Fh
    int 10h
    mov dx, 0105h               ; row 1, column 5
    call place
    mov ax, 0958h               ; 'X' three times, white on red
    mov bx, 004Fh
    mov cx, 3
    int 10h
    mov dx, 0108h
    call place
    mov ax, 0A79h               ; 'y' twice, the attribute kept
    mov cx, 2
    int 10h
    mov dx, 0300h
    call place
    mov ax, 0E41h               ; teletype "AB"
    int 10h
    mov ax, 0E42h
    int 10h
    mov ax, 1301h               ; "hi" at row 5, column 2, the cursor after it
    mov bx, 002Fh
    mov cx, 2
    mov dx, 0502h
    push ds
    pop es
    mov bp, hi
    int 10h
    mov dx, 0A00h               ; 'Q' at row 10, then rows 10-12 down by one
    call place
    mov ax, 0951h
    mov bx, 001Eh
    mov cx, 1
    int 10h
    mov ax, 0701h
    mov bh, 1Eh
    mov cx, 0A00h
    mov dx, 0C4Fh
    int 10h
    mov dx, 0105h               ; read back what 09h wrote
    call place
    mov ah, 08h
    xor bh, bh
    int 10h
    cmp ax, 4F58h
    jne .bad
    mov ax, 4C00h
    int 21h
.bad:
    mov ax, 4C01h
    int 21h
place:
    mov ah, 02h
    xor bh, bh
    int 10h
    ret
hi db 'hi'
