// Platform start-up and end, machine identification, the interrupt wrapper
// and the fatal exit.
#pragma once

#include "platform/machine/regs.h"

#include <cstdint>

// The palmtop model found by PalInit: 0 (none), 95, 100 or 200.
extern int16_t Palmtop;
// Set once PalInit has run the program named by CGAGRAPH.
extern int16_t CgaGraph;

// A far address: offset and segment, as the vector table holds them.
struct FARPTR {
    uint16_t off, seg;
};
// The interrupt vector table at 0000:0000, 256 far pointers.
extern const FARPTR IntVectors;

int PalInit(int Graphics);
void PalDeInit(int Text);
int WhichHp();
int Check5f();
int CheckSysMgr();
// Interrupt IntNo with AX..DX loaded; *pr (when given) holds the output.
void CallInt(int IntNo, uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx, pc::Regs* pr);
[[noreturn]] void FatalExit(const char* Msg, int ExitCode);
