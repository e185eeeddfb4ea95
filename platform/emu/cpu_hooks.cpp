// The CPU glue: libx86emu's hooks for each memory and port access, each
// instruction and each interrupt, and the program's registers in and out
// of the library.
#include "platform/emu/blocks.h"
#include "platform/emu/process.h"
#include "platform/machine/pc.h"

#include <x86emu.h>

#include <array>
#include <cstring>
#include <string>

namespace emu {
namespace {

constexpr uint16_t kStartFlags = 0x0202; // interrupts enabled
constexpr uint8_t kAam = 0xD4, kGroup3Word = 0xF7, kIdivReg = 7, kOperandSize = 0x66;

// The bytes that may start an instruction the CPU library would carry out
// with a host division that traps: AAM, word IDIV, and the prefixes.
constexpr std::array<bool, 256> kWatched = [] {
    std::array<bool, 256> t{};
    for (uint8_t op : {kAam, kGroup3Word, uint8_t{0x26}, uint8_t{0x2E}, uint8_t{0x36},
                       uint8_t{0x3E}, uint8_t{0x64}, uint8_t{0x65}, kOperandSize, uint8_t{0x67},
                       uint8_t{0xF0}, uint8_t{0xF2}, uint8_t{0xF3}})
        t[op] = true;
    return t;
}();
constexpr bool Prefix(uint8_t op) {
    return kWatched[op] && op != kAam && op != kGroup3Word;
}
static_assert(Prefix(kOperandSize) && !Prefix(kAam) && !Prefix(0x90));

// The palmtop's own entry of interrupt `intno`, where a vector no program
// changed leads.
constexpr uint32_t TrapEntry(uint8_t intno) {
    return kTrapStart + intno * kTrapSize;
}

// The CPU faults a program may meet, by exception number.
const char* FaultName(uint8_t num) {
    switch (num) {
    case 0x00: return "Divide overflow";
    case 0x01: return "Single step";
    case 0x04: return "Overflow";
    case 0x05: return "Bound range exceeded";
    case 0x06: return "Invalid opcode";
    case 0x07: return "No coprocessor";
    case 0x0C: return "Stack fault";
    case 0x0D: return "General protection fault";
    default: return "CPU fault";
    }
}

} // namespace

void Process::StartAt(const Start& start) {
    trap_due_ = false;
    x86emu_set_seg_register(cpu_, cpu_->x86.R_CS_SEL, start.cs);
    x86emu_set_seg_register(cpu_, cpu_->x86.R_SS_SEL, start.ss);
    x86emu_set_seg_register(cpu_, cpu_->x86.R_DS_SEL, start.psp);
    x86emu_set_seg_register(cpu_, cpu_->x86.R_ES_SEL, start.psp);
    cpu_->x86.R_EIP = start.ip;
    cpu_->x86.R_ESP = start.sp;
    cpu_->x86.R_EAX = start.ax;
    cpu_->x86.R_EFLG = kStartFlags;
}

uint32_t Process::Vector(uint8_t intno) const {
    return Linear(mem_.Read16(intno * 4u + 2), mem_.Read16(intno * 4u));
}

bool Process::Hooked(uint8_t intno) const {
    const uint32_t target = Vector(intno);
    return target != TrapEntry(intno) && Memory::Executable(target);
}

// What the CPU does for an interrupt: flags, CS and IP on the stack,
// interrupts and single steps off, on to the vector.
void Process::Interrupt(uint8_t intno) {
    auto& x = cpu_->x86;
    uint16_t sp = x.R_SP;
    for (uint16_t word : {static_cast<uint16_t>(x.R_FLG), x.R_CS, x.R_IP}) {
        sp = static_cast<uint16_t>(sp - 2);
        mem_.Write16(Linear(x.R_SS, sp), word);
    }
    x.R_SP = sp;
    x.R_FLG &= ~static_cast<uint32_t>(kFlagIf | kFlagTf);
    x86emu_set_seg_register(cpu_, x.R_CS_SEL, mem_.Read16(intno * 4u + 2));
    x.R_EIP = mem_.Read16(intno * 4u);
}

Cpu Process::Get() const {
    const auto& x = cpu_->x86;
    return {x.R_AX,
            x.R_BX,
            x.R_CX,
            x.R_DX,
            x.R_SI,
            x.R_DI,
            x.R_BP,
            x.R_SP,
            x.R_DS,
            x.R_ES,
            x.R_CS,
            x.R_IP,
            static_cast<uint16_t>(x.R_FLG),
            x.R_SS};
}

void Process::Put(const Cpu& r) {
    auto& x = cpu_->x86;
    x.R_AX = r.ax, x.R_BX = r.bx, x.R_CX = r.cx, x.R_DX = r.dx;
    x.R_SI = r.si, x.R_DI = r.di, x.R_BP = r.bp;
    if (r.ds != x.R_DS) x86emu_set_seg_register(cpu_, x.R_DS_SEL, r.ds);
    if (r.es != x.R_ES) x86emu_set_seg_register(cpu_, x.R_ES_SEL, r.es);
    x.R_FLG = (x.R_FLG & ~0xFFFFu) | r.flags;
}

int Process::OnInterrupt(x86emu_s* cpu, uint8_t num, unsigned type) {
    auto* self = static_cast<Process*>(cpu->_private);
    if (self->ended_) {
        x86emu_stop(cpu);
        return 1;
    }
    if ((type & 0xFF) == INTR_TYPE_FAULT) return self->OnFault(num);
    // An INT in the palmtop's entries is a handler of the program's passing
    // the call on to the one it replaced, which is DOS's or the BIOS's.
    const auto& x = cpu->x86;
    const bool in_trap =
        x.R_CS == kTrapSeg && x.R_IP > kTrapOff && x.R_IP <= kTrapOff + 256 * kTrapSize;
    if (!in_trap && self->Vector(num) != TrapEntry(num)) return self->ThroughVector(num);
    self->Serve(num);
    return 1;
}

int Process::OnFault(uint8_t intno) {
    trap_due_ = false;           // a faulting instruction is not stepped past
    if (Hooked(intno)) return 0; // the program handles its own faults
    const auto& x = cpu_->x86;
    Fault(std::string(FaultName(intno)) + " at " +
          Hex("%04X:%04X", x.saved_cs, x.saved_eip & 0xFFFF));
    return 1;
}

int Process::ThroughVector(uint8_t intno) {
    const uint16_t off = mem_.Read16(intno * 4u), seg = mem_.Read16(intno * 4u + 2);
    if (seg == 0 && off == 0) {
        Fault(Hex("INT %02Xh through the vector 0000:0000", intno));
        return 1;
    }
    if (!Hooked(intno)) {
        Fault(Hex("INT %02Xh through a vector outside memory (", intno) +
              Hex("%04X:%04X)", seg, off));
        return 1;
    }
    return 0; // to the program's own handler, through the vector table
}

// AAM 0 and a word or doubleword IDIV of the most negative dividend (whose
// quotient by -1 the host cannot hold, and by anything else overflows) are
// divide errors whatever the operand; the CPU library would carry them out
// with a host division that traps, so they are taken as the CPU takes a
// divide error before the library sees them: the program's int 0 handler,
// with the return address at the instruction, else DOS's.
int Process::OnCode(x86emu_s* cpu) {
    auto& x = cpu->x86;
    // The single step: after an instruction begun with the trap flag set,
    // int 1 (when the program hooked it), as a debugger's tracing wants. The
    // library is stopped, so the handler's first instruction is looked at
    // anew when the run goes on.
    auto* self = static_cast<Process*>(cpu->_private);
    if (self->trap_due_) {
        self->trap_due_ = false;
        if (self->Hooked(0x01)) {
            self->Interrupt(0x01);
            return 1;
        }
    }
    self->trap_due_ = (x.R_FLG & kFlagTf) != 0;
    const uint8_t* ram = self->mem_.ram();
    const uint32_t base = x.R_CS_BASE;
    uint16_t ip = x.R_IP;
    uint8_t op = ram[(base + ip) & (kMemSize - 1)];
    if (!kWatched[op]) return 0;
    bool wide = false; // each operand-size prefix switches, as the library takes them
    for (uint32_t n = 0; Prefix(op) && n < 0x10000; ++n) {
        wide ^= op == kOperandSize;
        op = ram[(base + ++ip) & (kMemSize - 1)];
    }
    const uint8_t next = ram[(base + static_cast<uint16_t>(ip + 1)) & (kMemSize - 1)];
    const bool divide =
        op == kAam ? next == 0
        : op == kGroup3Word && (next >> 3 & 7) == kIdivReg
            ? (wide ? x.R_EDX == 0x80000000u && x.R_EAX == 0 : x.R_DX == 0x8000 && x.R_AX == 0)
            : false;
    if (!divide) return 0;
    // The library is stopped either way, so the handler's first instruction
    // is looked at too when the run goes on.
    self->trap_due_ = false; // a faulting instruction is not stepped past
    if (self->Hooked(0x00))
        self->Interrupt(0x00);
    else
        self->DivideOverflow();
    return 1;
}

unsigned Process::OnMemory(x86emu_s* cpu, uint32_t addr, uint32_t* val, unsigned type) {
    auto* self = static_cast<Process*>(cpu->_private);
    const unsigned size = type & 0xFF, access = type & ~0xFFu;
    const unsigned bytes = size == X86EMU_MEMIO_16 ? 2 : size == X86EMU_MEMIO_32 ? 4 : 1;
    // The program's own memory first, straight: nearly every access is there.
    // (Compared without adding to addr: a 32-bit address near FFFFFFFFh
    // would wrap past the test.)
    if (access < X86EMU_MEMIO_I && addr >= kBdaEnd && addr <= kMemTop * 16u - bytes) {
        uint8_t* p = self->mem_.ram() + addr;
        if (access == X86EMU_MEMIO_W) {
            std::memcpy(p, val, bytes);
        } else {
            *val = 0;
            std::memcpy(val, p, bytes);
        }
        return 0;
    }
    if (access == X86EMU_MEMIO_I) {
        *val = addr <= 0xFFFF ? pc::InPort(static_cast<uint16_t>(addr)) : 0xFF;
        if (size == X86EMU_MEMIO_16) *val |= 0xFF00;
        if (size == X86EMU_MEMIO_32) *val |= 0xFFFFFF00;
        return 0;
    }
    if (access == X86EMU_MEMIO_O) {
        if (addr <= 0xFFFF) pc::OutPort(static_cast<uint16_t>(addr), static_cast<uint8_t>(*val));
        return 0;
    }
    addr &= kMemSize - 1; // the 8086's address wrap at one megabyte
    if (access == X86EMU_MEMIO_X && !Memory::Executable(addr)) {
        self->Fault("Jump out of the program's memory, to " + Hex("%05Xh", addr));
        *val = 0x90; // NOP: nothing of it is carried out
        return 0;
    }
    Memory& mem = self->mem_;
    if (access == X86EMU_MEMIO_W) {
        for (unsigned i = 0; i < bytes; ++i)
            mem.Write8((addr + i) & (kMemSize - 1), static_cast<uint8_t>(*val >> (8 * i)));
    } else {
        *val = 0;
        for (unsigned i = 0; i < bytes; ++i)
            *val |= static_cast<uint32_t>(mem.Read8((addr + i) & (kMemSize - 1))) << (8 * i);
    }
    return 0;
}

} // namespace emu
