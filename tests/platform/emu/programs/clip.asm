; The System Manager's clipboard through int 7Eh, called as the palmtop's
; C programs call it: the arguments pushed last to first (far pointers,
; then words), the service number, a far call to a routine that keeps DI
; in the service number's slot and issues int 7Eh. Puts "from DOS" on the
; clipboard as TEXT, reads it back and prints it and each service's answer.
%include "dos.inc"
org 100h
%macro csvc 0
    push cs                 ; with the near call, a far call's return address
    call csvc_far
%endmacro
    mov di, 1234h           ; kept across every call
    mov ax, 4701h           ; open
    push ax
    csvc
    add sp, 2
    call show
    push ds                 ; begin contents of "DOSPROG"
    push owner
    mov ax, 4703h
    push ax
    csvc
    add sp, 6
    call show
    push ds                 ; a representation "TEXT"
    push rep_name
    mov ax, 4705h
    push ax
    csvc
    add sp, 6
    call show
    mov ax, text_len        ; write the text
    push ax
    push ds
    push text
    mov ax, 4709h
    push ax
    csvc
    add sp, 8
    call show
    mov ax, 4706h           ; end the representation
    push ax
    csvc
    add sp, 2
    call show
    push ds                 ; find "TEXT": its rep_index and rep_length
    push rep_length
    push ds
    push rep_index
    push ds
    push rep_name
    mov ax, 4708h
    push ax
    csvc
    add sp, 14
    call show
    push word [rep_length]      ; read it all from offset 0
    push ds
    push buffer
    xor ax, ax
    push ax
    push word [rep_index]
    mov ax, 470Ah
    push ax
    csvc
    add sp, 12
    call show
    mov ax, 4702h           ; close
    push ax
    csvc
    add sp, 2
    call show
    mov bx, [rep_length]
    mov byte [buffer + bx], '$'
    print buffer
    newline
    mov ax, di
    call hexword
    newline
    exit 0

; The service routine: the service number from its slot into AX, DI into
; the slot, int 7Eh, DI back.
csvc_far:
    push bp
    mov bp, sp
    mov ax, [bp + 6]
    mov [bp + 6], di
    pop bp
    int 7Eh
    push bp
    mov bp, sp
    mov di, [bp + 6]
    pop bp
    retf

; Prints AX and a blank; keeps DI.
show:
    push di
    call hexword
    putc ' '
    pop di
    ret

hexword_routine

owner db 'DOSPROG', 0
rep_name db 'TEXT', 0
text db 'from DOS'
text_len equ $ - text
rep_index dw 0FFFFh
rep_length dw 0
buffer times 32 db 0
