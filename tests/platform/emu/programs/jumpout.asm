; Jumps out of conventional memory, into the graphics window at A000h.
org 100h
    jmp 0A000h:0000h
