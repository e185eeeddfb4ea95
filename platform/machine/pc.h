// The narrow calls through which programs reach the machine, the same a
// 16-bit DOS compiler offers: a software interrupt with registers, an I/O
// port, a far address, interrupts off and on, and the System Manager's
// service entry. Nothing here throws; a service a machine lacks answers
// nothing, as an unhandled interrupt would.
#pragma once

#include "platform/machine/regs.h"

#include <cstdint>
#include <initializer_list>

namespace pc {

// int 10h (video), 11h (equipment), 12h (memory size), 15h (system), 16h
// (keyboard), 1Ah (clock), 5Fh (graphics services).
void Int86(uint8_t intno, Regs& r);

uint8_t InPort(uint16_t port);
void OutPort(uint16_t port, uint8_t value);

uint8_t PeekB(uint16_t seg, uint16_t off);
uint16_t PeekW(uint16_t seg, uint16_t off);
void PokeB(uint16_t seg, uint16_t off, uint8_t value);
void PokeW(uint16_t seg, uint16_t off, uint16_t value);

// Interrupts off and on: the machine lock, also held by every writer and
// reader of the keyboard ring. Not nestable.
void Disable();
void Enable();

// The System Manager service interrupt 7Eh: a service number and the
// arguments the caller pushed, in their order (pointers and 16-bit values
// alike as integers). Returns AX.
uint16_t SysMgr(uint16_t service, std::initializer_list<uintptr_t> args);

} // namespace pc
