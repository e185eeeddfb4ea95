; Prints a line, then runs into an invalid opcode (UD2).
%include "dos.inc"
org 100h
    print before
    db 0Fh, 0Bh
    print after
    exit 0
before db 'before$'
after db 'after$'
