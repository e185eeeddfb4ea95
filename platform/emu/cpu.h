// The registers of an emulated program's interrupt call, as a service
// takes them and changes them.
#pragma once

#include "platform/machine/regs.h"

#include <cstdint>

namespace emu {

// FLAGS' interrupt enable and trap (single step) bits.
inline constexpr uint16_t kFlagIf = 0x0200, kFlagTf = 0x0100;

// The registers of an interrupt call, as the service sees them.
struct Cpu {
    uint16_t ax, bx, cx, dx, si, di, bp, sp, ds, es, cs, ip, flags, ss;
    uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
    uint8_t al() const { return static_cast<uint8_t>(ax); }
    uint8_t dl() const { return static_cast<uint8_t>(dx); }
    void set_al(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
    void set_ah(uint8_t v) { ax = static_cast<uint16_t>((ax & 0x00FF) | v << 8); }
    // The same registers as a host program passes them to pc::Int86, and back.
    pc::Regs Regs() const {
        pc::Regs r;
        r.ax = ax, r.bx = bx, r.cx = cx, r.dx = dx;
        r.si = si, r.di = di, r.bp = bp, r.es = es;
        r.flags = flags;
        return r;
    }
    void Take(const pc::Regs& r) {
        ax = r.ax, bx = r.bx, cx = r.cx, dx = r.dx;
        si = r.si, di = r.di, bp = r.bp, es = r.es;
        flags = r.flags;
    }
};

} // namespace emu
