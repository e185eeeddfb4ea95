// What DOS keeps for emulated programs apart from their CPU: what each
// program has of its own (a child gets a fresh one, and its parent's comes
// back whole when it ends) and what the one DOS keeps for all of them.
#pragma once

#include "platform/dos/dos.h"
#include "platform/emu/loader.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace emu {

// One program's own: where it began, its name, its DTA and its searches.
struct ProgramState {
    Start start;      // its PSP, entry and stack as the loader made them
    std::string path; // its DOS name, for messages and notes
    uint16_t dta_seg = 0, dta_off = 0;
    std::vector<dos::FindData> searches; // find-first/next, by slot
    uint16_t next_search = 0;            // the tag the next find-first gets

    // A program as DOS starts it: the DTA at its PSP's tail, no searches.
    static ProgramState Starting(const Start& start, std::string path) {
        ProgramState s;
        s.start = start;
        s.path = std::move(path);
        s.dta_seg = start.psp;
        s.dta_off = psp::kTail;
        return s;
    }
};

// DOS's own, whichever program runs: what its functions set and report.
struct DosState {
    uint16_t last_error = 0;   // int 21h 59h's code
    uint8_t switch_char = '/'; // 37h
    bool break_check = false;  // 33h: BREAK ON looks for Ctrl+C at every call
    int pending_scan = -1;     // the scan code an extended key leaves for the next read
};

} // namespace emu
