; Reaches memory through 32-bit addresses at the very top of the 4 GiB
; range, where an address plus the access's size wraps to 0: doubleword
; reads and writes at linear FFFFFFFDh-FFFFFFFFh (the CPU library checks no
; limit for them), which wrap at one megabyte. Then prints "survived".
%include "dos.inc"
org 100h
    xor ax, ax
    mov ds, ax
    mov ebx, 0FFFFFFFDh
    mov cx, 3
.next:
    mov eax, [ebx]
    mov [ebx], eax
    inc ebx
    loop .next
    push cs
    pop ds
    print survived
    exit 0
survived db 'survived$'
