#include "platform/emu/process.h"

#include "platform/emu/blocks.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/pc.h"

#include <x86emu.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace emu {
namespace {

constexpr uint16_t kStartFlags = 0x0202; // interrupts enabled
constexpr uint16_t kFlagIf = 0x0200, kFlagTf = 0x0100;
constexpr int64_t kTickNs = 54925439; // 65536 periods of the 1.19318 MHz timer
constexpr uint64_t kSlice = 20000;    // instructions between looks at the clock
constexpr uint32_t kTicksPerDay = 0x1800B0;
constexpr uint64_t kPollGap = 2000; // instructions: closer looks are a wait loop
constexpr int kPollsBeforeSleep = 3;
constexpr int kTickMs = 55;

int64_t NowNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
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

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

std::string Hex(const char* format, unsigned a, unsigned b = 0) {
    char text[96];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

} // namespace

Process::Process(machine::Image& image, const Streams& streams)
    : image_(image), mem_(image), streams_(streams), console_(image),
      cpu_(x86emu_new(X86EMU_PERM_RWX, X86EMU_PERM_RW)) {
    cpu_->_private = this;
    x86emu_set_memio_handler(cpu_, OnMemory);
    x86emu_set_intr_handler(cpu_, OnInterrupt);
    handles[0].kind = Handle::kStdIn;
    handles[1].kind = Handle::kStdOut;
    handles[2].kind = Handle::kStdErr;
    handles[3].kind = Handle::kNull; // AUX: no serial line is attached
    handles[4].kind = Handle::kNull; // PRN: no printer
}

Process::~Process() {
    for (Handle& h : handles)
        if (h.kind == Handle::kFile) {
            const int file = h.file;
            for (Handle& other : handles)
                if (other.kind == Handle::kFile && other.file == file) other = Handle{};
            dos::Close(file);
        }
    x86emu_done(cpu_);
}

bool Process::Load(std::string_view file, const std::string& path, std::string_view tail,
                   const std::vector<std::string>& env, std::string* error) {
    InitBlocks(mem_);
    if (!emu::Load(mem_, file, path, tail, env, &start_, error)) return false;
    path_ = path;
    dta_seg = start_.psp;
    dta_off = psp::kTail;
    x86emu_set_seg_register(cpu_, cpu_->x86.R_CS_SEL, start_.cs);
    x86emu_set_seg_register(cpu_, cpu_->x86.R_SS_SEL, start_.ss);
    x86emu_set_seg_register(cpu_, cpu_->x86.R_DS_SEL, start_.psp);
    x86emu_set_seg_register(cpu_, cpu_->x86.R_ES_SEL, start_.psp);
    cpu_->x86.R_EIP = start_.ip;
    cpu_->x86.R_ESP = start_.sp;
    cpu_->x86.R_EAX = start_.ax;
    cpu_->x86.R_EFLG = kStartFlags;
    return true;
}

int Process::Run() {
    next_tick_ns_ = NowNs() + kTickNs;
    // The count starts at the machine's time of day (a fixed clock fixes it).
    pc::Regs clock;
    pc::Int86(0x1A, clock);
    mem_.Write16(kBdaStart + machine::bda::kTickCount, clock.dx);
    mem_.Write16(kBdaStart + machine::bda::kTickCount + 2, clock.cx);
    while (!ended_) {
        cpu_->max_instr = cpu_->x86.R_TSC + kSlice;
        x86emu_run(cpu_, X86EMU_RUN_MAX_INSTR);
        if (ended_) break;
        if (cpu_->x86.mode & _MODE_HALTED) {
            // HLT waits for the next interrupt: the timer's, at the latest.
            cpu_->x86.mode &= ~_MODE_HALTED;
            const int64_t wait = next_tick_ns_ - NowNs();
            if (wait > 0) usleep(static_cast<useconds_t>(wait / 1000));
        }
        Tick();
    }
    FreeOwned(mem_, start_.psp);
    return code_;
}

void Process::Tick() {
    const int64_t now = NowNs();
    if (now < next_tick_ns_) return;
    // Ticks missed while the host was busy elsewhere are not made up for.
    next_tick_ns_ = now - next_tick_ns_ > kTickNs ? now + kTickNs : next_tick_ns_ + kTickNs;
    // The BIOS's count at 0040:006C moves on, for programs that wait by it.
    constexpr uint32_t kCount = kBdaStart + machine::bda::kTickCount;
    uint32_t count = mem_.Read16(kCount) | static_cast<uint32_t>(mem_.Read16(kCount + 2)) << 16;
    if (++count >= kTicksPerDay) {
        count = 0;
        mem_.Write8(kBdaStart + machine::bda::kMidnight, 1);
    }
    mem_.Write16(kCount, static_cast<uint16_t>(count));
    mem_.Write16(kCount + 2, static_cast<uint16_t>(count >> 16));
    if (!(cpu_->x86.R_FLG & kFlagIf)) return;
    // The timer's own interrupt, which calls 1Ch; a program that hooked
    // only 1Ch has it called straight.
    if (Hooked(0x08))
        Interrupt(0x08);
    else if (Hooked(0x1C))
        Interrupt(0x1C);
}

bool Process::Hooked(uint8_t intno) const {
    const uint32_t target = Linear(mem_.Read16(intno * 4u + 2), mem_.Read16(intno * 4u));
    return target != kTrapStart + intno * kTrapSize && Memory::Executable(target);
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

void Process::End(int code) {
    if (ended_) return;
    ended_ = true;
    code_ = code & 0xFF;
    x86emu_stop(cpu_);
}

void Process::Fault(const std::string& what) {
    if (ended_) return;
    ConsoleError(path_ + ": " + what + "; program ended\r\n");
    End(kErrorlevelFault);
}

void Process::Missing(uint8_t intno, uint16_t function) {
    if (!noted_.insert(static_cast<uint32_t>(intno) << 16 | function).second) return;
    std::string line = "palmtop: " + path_ + " called int " + Hex("%02Xh", intno) +
                       (intno == 0x21 && function > 0xFF
                            ? Hex(" function %02Xh %02Xh", function >> 8, function & 0xFF)
                        : intno == 0x21 ? Hex(" function %02Xh", function)
                                        : Hex(" AX=%04Xh", function)) +
                       ", which is not there; it goes on as DOS would\n";
    WriteAll(streams_.notes, line);
}

void Process::Break() {
    Console("^C\r\n");
    if (Hooked(0x23))
        break_pending_ = true;
    else
        End(0);
}

bool Process::PollKey(uint8_t function, uint16_t* key) {
    pc::Regs k;
    k.ax = pc::Word(function, 0);
    pc::Int86(0x16, k);
    if (!(k.flags & pc::kFlagZero)) {
        empty_polls_ = 0;
        *key = k.ax;
        return true;
    }
    const uint64_t now = cpu_->x86.R_TSC;
    empty_polls_ = now - last_poll_ < kPollGap ? empty_polls_ + 1 : 0;
    last_poll_ = now;
    if (empty_polls_ < kPollsBeforeSleep || !machine::OnPalmtop()) return false;
    if (!machine::AwaitKey(image_, kTickMs)) return false;
    k = pc::Regs{};
    k.ax = pc::Word(function, 0);
    pc::Int86(0x16, k);
    *key = k.ax;
    return !(k.flags & pc::kFlagZero);
}

void Process::Console(std::string_view bytes) {
    if (!streams_.console) return WriteAll(STDOUT_FILENO, bytes);
    // On the screen at once, so the cursor is where the program expects it
    // next; headless runs copy it to their output, as a host program's.
    console_.Write(bytes);
    if (streams_.host_out >= 0) WriteAll(streams_.host_out, bytes);
}

// The console is one device, standard output and error alike, in the order
// written.
void Process::ConsoleError(std::string_view bytes) {
    if (!streams_.console) return WriteAll(STDERR_FILENO, bytes);
    Console(bytes);
}

void Process::Trace(uint8_t intno, const Cpu& in, const Cpu& out) {
    if (streams_.trace < 0) return;
    char line[256];
    std::snprintf(line, sizeof line,
                  "%s int %02Xh AX=%04X BX=%04X CX=%04X DX=%04X SI=%04X DI=%04X DS=%04X "
                  "ES=%04X -> CF=%d AX=%04X\n",
                  path_.c_str(), intno, in.ax, in.bx, in.cx, in.dx, in.si, in.di, in.ds, in.es,
                  out.flags & pc::kFlagCarry, out.ax);
    WriteAll(streams_.trace, line);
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
            static_cast<uint16_t>(x.R_FLG)};
}

void Process::Put(const Cpu& r) {
    auto& x = cpu_->x86;
    x.R_AX = r.ax, x.R_BX = r.bx, x.R_CX = r.cx, x.R_DX = r.dx;
    x.R_SI = r.si, x.R_DI = r.di, x.R_BP = r.bp;
    if (r.ds != x.R_DS) x86emu_set_seg_register(cpu_, x.R_DS_SEL, r.ds);
    if (r.es != x.R_ES) x86emu_set_seg_register(cpu_, x.R_ES_SEL, r.es);
    x.R_FLG = (x.R_FLG & ~0xFFFFu) | r.flags;
}

void Process::Service(uint8_t intno, Cpu& r) {
    switch (intno) {
    case 0x10:
    case 0x11:
    case 0x12:
    case 0x15:
    case 0x16:
    case 0x1A: return Bios(intno, r);
    case 0x20: return End(0);
    case 0x21: return Int21(r);
    case 0x27: return Fault("Terminate and stay resident is not possible here");
    case 0x29: return Console(std::string(1, static_cast<char>(r.al())));
    // What the system calls on its own (break, timer, critical error, idle)
    // does nothing until a program hooks it.
    case 0x08:
    case 0x1B:
    case 0x1C:
    case 0x22:
    case 0x23:
    case 0x24:
    case 0x28: return;
    default: return Missing(intno, r.ax);
    }
}

void Process::Bios(uint8_t intno, Cpu& r) {
    pc::Regs regs;
    regs.ax = r.ax, regs.bx = r.bx, regs.cx = r.cx, regs.dx = r.dx;
    regs.si = r.si, regs.di = r.di, regs.bp = r.bp, regs.es = r.es;
    regs.flags = r.flags;
    // Write string (int 10h 13h) takes its text at ES:BP, with attributes
    // between the characters when AL bit 1 is set.
    std::string text;
    if (intno == 0x10 && r.ah() == 0x13) {
        text.resize(static_cast<size_t>(r.cx) * ((r.al() & 2) ? 2 : 1));
        mem_.CopyIn(r.es, r.bp, text.data(), text.size());
        regs.esdi = text.data();
    }
    if (intno == 0x16 && (r.ah() == 0x01 || r.ah() == 0x11)) {
        uint16_t key = 0;
        if (PollKey(r.ah(), &key)) {
            r.ax = key;
            r.flags &= static_cast<uint16_t>(~pc::kFlagZero);
        } else {
            r.flags |= pc::kFlagZero;
        }
        return;
    }
    pc::Int86(intno, regs);
    r.ax = regs.ax, r.bx = regs.bx, r.cx = regs.cx, r.dx = regs.dx;
    r.si = regs.si, r.di = regs.di, r.bp = regs.bp, r.es = regs.es;
    r.flags = regs.flags;
    // Teletype output is a stream like DOS's: headless runs show it too.
    if (intno == 0x10 && r.ah() == 0x0E && streams_.console && streams_.host_out >= 0)
        WriteAll(streams_.host_out, std::string(1, static_cast<char>(r.al())));
}

int Process::OnInterrupt(x86emu_s* cpu, uint8_t num, unsigned type) {
    auto* self = static_cast<Process*>(cpu->_private);
    if (self->ended_) {
        x86emu_stop(cpu);
        return 1;
    }
    Memory& mem = self->mem_;
    const uint16_t off = mem.Read16(num * 4u), seg = mem.Read16(num * 4u + 2);
    const uint32_t target = Linear(seg, off);
    const uint32_t entry = kTrapStart + num * kTrapSize;
    const bool hooked = target != entry && Memory::Executable(target);
    if ((type & 0xFF) == INTR_TYPE_FAULT) {
        if (hooked) return 0; // the program handles its own faults
        self->Fault(std::string(FaultName(num)) + " at " +
                    Hex("%04X:%04X", cpu->x86.saved_cs, cpu->x86.saved_eip & 0xFFFF));
        return 1;
    }
    const bool in_trap = cpu->x86.R_CS == kTrapSeg && cpu->x86.R_IP > kTrapOff &&
                         cpu->x86.R_IP <= kTrapOff + 256 * kTrapSize;
    if (!in_trap && target != entry) {
        if (seg == 0 && off == 0) {
            self->Fault(Hex("INT %02Xh through the vector 0000:0000", num));
            return 1;
        }
        if (!hooked) {
            self->Fault(Hex("INT %02Xh through a vector outside memory (", num) +
                        Hex("%04X:%04X)", seg, off));
            return 1;
        }
        return 0; // to the program's own handler, through the vector table
    }
    auto& x = cpu->x86;
    if (num == 0x21 && self->break_armed_) {
        // Back from the program's int 23h handler at the DOS call: RETF left
        // the flags on the stack, and with the carry set ends the program.
        self->break_armed_ = false;
        if (x.R_SP == static_cast<uint16_t>(self->break_sp_ - 2)) {
            x.R_SP = static_cast<uint16_t>(x.R_SP + 2); // the flags the CPU pushed
            if (x.R_FLG & pc::kFlagCarry) {
                self->End(0);
                return 1;
            }
        }
    }
    Cpu r = self->Get();
    const Cpu in = r;
    self->Service(num, r);
    if (self->break_pending_ && !self->ended_) {
        // The call is made again once the handler returns to it.
        self->break_pending_ = false;
        self->Put(in);
        x.R_EIP = static_cast<uint16_t>(x.R_IP - 2);
        self->break_sp_ = x.R_SP;
        self->break_armed_ = true;
        self->Interrupt(0x23);
        return 1;
    }
    if (!self->ended_) self->Put(r);
    self->Trace(num, in, r);
    return 1;
}

unsigned Process::OnMemory(x86emu_s* cpu, uint32_t addr, uint32_t* val, unsigned type) {
    auto* self = static_cast<Process*>(cpu->_private);
    const unsigned size = type & 0xFF, access = type & ~0xFFu;
    const unsigned bytes = size == X86EMU_MEMIO_16 ? 2 : size == X86EMU_MEMIO_32 ? 4 : 1;
    // The program's own memory first, straight: nearly every access is there.
    if (access < X86EMU_MEMIO_I && addr >= kBdaEnd && addr + bytes <= kMemTop * 16u) {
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
