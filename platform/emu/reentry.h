// Where DOS is in calling a program's own handler from the middle of a
// service and taking the service up again once the handler returns: int 23h
// for Ctrl+C, int 1Bh for a Ctrl+Break the keyboard's interrupt would have
// raised, int 24h for a critical error. A service asks for one; it is made
// as the service returns; the way back is looked at when the handler
// comes back to DOS.
#pragma once

#include "platform/emu/cpu.h"

#include <cstdint>

namespace emu {

struct Reentry {
    bool break_pending = false; // int 23h to call when the service returns
    bool break_armed = false;   // its handler ran: look how it returned
    uint16_t break_sp = 0;      // the caller's SP at the call made again
    bool int1b_pending = false; // the program's int 1Bh to call, the service then made again
    // The program's int 24h handler: to call, then running.
    bool critical_pending = false, critical_armed = false;
    uint8_t critical_drive = 0, critical_area = 0, critical_error = 0;
    Cpu critical_in{}; // the caller's registers at its DOS call
    uint16_t critical_ss = 0;

    // A program that ends leaves no handler of its own to come back to.
    void ProgramEnded() {
        break_pending = break_armed = false;
        critical_pending = critical_armed = false;
    }
};

} // namespace emu
