// The register record of a software interrupt, as a DOS compiler's int86x
// passes it. ES:DI, where a service takes a buffer, is a pointer into the
// calling program's own memory; where a service hands out an address of its
// own (the font address of int 5Fh function 10h) it comes back in DX:AX and
// goes in again through the ES and DI words.
#pragma once

#include <cstdint>

namespace pc {

struct Regs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0, es = 0;
    uint16_t cflag = 0; // 1 when the service set the carry flag
    uint16_t flags = 0; // processor flags after the call
    void* esdi = nullptr;
};

inline constexpr uint16_t kFlagCarry = 0x0001;
inline constexpr uint16_t kFlagZero = 0x0040;

inline uint8_t Hi(uint16_t v) {
    return static_cast<uint8_t>(v >> 8);
}
inline uint8_t Lo(uint16_t v) {
    return static_cast<uint8_t>(v & 0xFF);
}
inline uint16_t Word(uint8_t hi, uint8_t lo) {
    return static_cast<uint16_t>(hi << 8 | lo);
}

} // namespace pc
