#include "platform/emu/process.h"

#include "platform/emu/blocks.h"
#include "platform/machine/host_streams.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/lock.h"
#include "platform/machine/pc.h"
#include "platform/machine/text_mode.h"

#include <x86emu.h>

#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>

namespace emu {
namespace {

constexpr uint16_t kStartFlags = 0x0202; // interrupts enabled
constexpr uint16_t kFlagIf = 0x0200, kFlagTf = 0x0100;
constexpr uint64_t kPollGap = 2000; // instructions: closer looks are a wait loop
constexpr int kBusyPollMs = 1;
constexpr int kTickMs = 55;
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
    : image_(image), mem_(image), streams_(streams),
      cpu_(x86emu_new(X86EMU_PERM_RWX, X86EMU_PERM_RW)), clock_(image) {
    cpu_->_private = this;
    x86emu_set_memio_handler(cpu_, OnMemory);
    x86emu_set_intr_handler(cpu_, OnInterrupt);
    x86emu_set_code_handler(cpu_, OnCode);
    if (streams_.console) dos::ShowConsoleOnScreen(machine::kConsoleFd, streams_.host_out);
    dos::UseTerminal(this);
}

Process::~Process() {
    // The children still running end with it; the handles the first program
    // had go back to the host program's table, which outlasts the memory.
    while (!parents_.empty()) {
        dos::CloseHandles(JobFileTable(program_.start.psp));
        program_ = std::move(parents_.back().program);
        parents_.pop_back();
    }
    if (program_.start.psp) {
        dos::UseJobFileTable(JobFileTable(program_.start.psp));
        dos::MoveJobFileTable(nullptr);
    }
    dos::UseTerminal(nullptr);
    x86emu_done(cpu_);
}

bool Process::Load(std::string_view file, const std::string& path, std::string_view tail,
                   const std::vector<std::string>& env, std::string* error, uint16_t first) {
    InitBlocks(mem_, first);
    if (!emu::Load(mem_, file, path, tail, env, &program_.start, error)) return false;
    program_ = ProgramState::Starting(program_.start, path);
    current_psp_ = program_.start.psp;
    dos::MoveJobFileTable(JobFileTable(program_.start.psp));
    StartAt(program_.start);
    return true;
}

bool Process::SetCurrentPsp(uint16_t seg) {
    bool known = seg == program_.start.psp;
    for (const Parent& p : parents_)
        known = known || seg == p.program.start.psp;
    if (!known) return false;
    current_psp_ = seg;
    dos::UseJobFileTable(JobFileTable(seg));
    return true;
}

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

int64_t Process::TimerNs() const {
    return clock_.Ns(cpu_->x86.R_TSC);
}

int Process::Run() {
    clock_.Start(cpu_->x86.R_TSC);
    // The count starts at the machine's time of day (a fixed clock fixes it),
    // then moves on with this program's timer.
    pc::Regs clock;
    pc::Int86(0x1A, clock);
    machine::UseTimer(this);
    Pacer pacer(speed_, cpu_->x86.R_TSC);
    for (;;) {
        if (ended_) {
            if (parents_.empty()) break;
            ReturnToParent();
        }
        cpu_->max_instr = cpu_->x86.R_TSC + pacer.Slice();
        x86emu_run(cpu_, X86EMU_RUN_MAX_INSTR);
        if (ended_) continue;
        pacer.Keep(cpu_->x86.R_TSC);
        if (cpu_->x86.mode & _MODE_HALTED) {
            cpu_->x86.mode &= ~_MODE_HALTED;
            clock_.Halt(cpu_->x86.R_TSC);
        }
        // Ctrl+Break reaches a program that hooked int 1Bh between its
        // instructions, as the keyboard's interrupt would.
        if ((cpu_->x86.R_FLG & kFlagIf) && TakeInt1B()) Interrupt(0x1B);
        Tick();
    }
    machine::UseTimer(nullptr);
    FreeOwned(mem_, program_.start.psp);
    return code_;
}

void Process::Tick() {
    if (!clock_.TickDue(cpu_->x86.R_TSC)) return;
    // The BIOS's count at 0040:006C moves on, for programs that wait by it.
    constexpr uint32_t kCount = kBdaStart + machine::bda::kTickCount;
    uint32_t count = mem_.Read16(kCount) | static_cast<uint32_t>(mem_.Read16(kCount + 2)) << 16;
    if (++count >= machine::kTicksPerDay) {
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

void Process::End(int code, Ending how) {
    if (ended_) return;
    ended_ = true;
    code_ = code & 0xFF;
    ending_ = how;
    x86emu_stop(cpu_);
}

void Process::Fault(const std::string& what) {
    if (ended_) return;
    ConsoleError(program_.path + ": " + what + "; program ended\r\n");
    End(kErrorlevelFault);
}

void Process::Missing(uint8_t intno, uint16_t function) {
    if (!noted_.insert(static_cast<uint32_t>(intno) << 16 | function).second) return;
    std::string line = "palmtop: " + program_.path + " called int " + Hex("%02Xh", intno) +
                       (intno == 0x21 && function > 0xFF
                            ? Hex(" function %02Xh %02Xh", function >> 8, function & 0xFF)
                        : intno == 0x21 ? Hex(" function %02Xh", function)
                                        : Hex(" AX=%04Xh", function)) +
                       ", which is not there; it goes on as DOS would\n";
    WriteAll(streams_.notes, line);
}

namespace {

// The modes of the EGA and VGA, by what a program asking for one wants.
struct ModeName {
    uint8_t mode;
    const char* name;
};
constexpr ModeName kModeNames[] = {
    {0x0D, "EGA 320x200, 16 colours"},
    {0x0E, "EGA 640x200, 16 colours"},
    {0x0F, "EGA 640x350, monochrome"},
    {0x10, "EGA 640x350, 16 colours"},
    {0x11, "VGA 640x480, 2 colours"},
    {0x12, "VGA 640x480, 16 colours"},
    {0x13, "VGA 320x200"},
};

} // namespace

void Process::MissingMode(uint8_t mode) {
    const char* name = "a display the palmtop lacks";
    for (const ModeName& m : kModeNames)
        if (m.mode == mode) name = m.name;
    const std::string need = Hex("needs video mode %02Xh (", mode) + name + ")";
    ConsoleError(program_.path + " " + need + "; the palmtop shows CGA modes 0-6\r\n");
    WriteAll(streams_.notes, "palmtop: " + program_.path + " " + need +
                                 ", which the palmtop lacks; it was ended\n");
    End(kErrorlevelFault);
}

int Process::Key() {
    if (Breaking()) return dos::kGiveUp;
    pc::Regs k;
    pc::Int86(0x16, k); // AH=00h: waits for a key
    // Ctrl+Break while DOS waited reaches the program's int 1Bh when it has
    // one; otherwise its mark is DOS's break, which the line editor takes.
    if (k.ax == machine::kBreakMark && BreakInterrupt()) return dos::kGiveUp;
    return k.ax;
}

void Process::Show(std::string_view text) {
    dos::WriteConsole(text);
}

bool Process::Break() {
    BreakProgram(true);
    return true;
}

void Process::AwaitConsole() {
    constexpr int kDrainTries = 2000; // of 0.1 ms: what the runner may take to catch up
    for (int i = 0; i < kDrainTries; ++i) {
        int pending = 0;
        {
            machine::Locked hold(image_);
            if (ioctl(machine::kConsoleFd, FIONREAD, &pending) != 0 || pending == 0) return;
        }
        usleep(100);
    }
}

bool Process::PollKey(uint8_t function, uint16_t* key) {
    pc::Regs k;
    k.ax = pc::Word(function, 0);
    pc::Int86(0x16, k);
    if (!(k.flags & pc::kFlagZero)) {
        *key = k.ax;
        return true;
    }
    if (!machine::OnPalmtop()) return false;
    // An empty look is the program waiting for a key, however much it does
    // between two: a key script's next key comes to it. With a fixed clock no
    // time passes while it waits, so it waits for the key itself and the key
    // comes at the same instruction every run. Otherwise it waits until the
    // next tick when it does little else but look, and a moment when it is
    // busy between looks (a game's frame), which keeps its pace.
    const uint64_t now = cpu_->x86.R_TSC;
    const bool close = now - last_poll_ < kPollGap;
    last_poll_ = now;
    if (!machine::AwaitKey(image_, image_.fixed_clock ? -1 : close ? kTickMs : kBusyPollMs))
        return false;
    k = pc::Regs{};
    k.ax = pc::Word(function, 0);
    pc::Int86(0x16, k);
    *key = k.ax;
    return !(k.flags & pc::kFlagZero);
}

void Process::Console(std::string_view bytes) {
    dos::Write(dos::kStdOut, bytes.data(), bytes.size());
}

void Process::ConsoleError(std::string_view bytes) {
    dos::WriteConsole(bytes);
}

void Process::Trace(uint8_t intno, const Cpu& in, const Cpu& out, const std::string& caller) {
    if (streams_.trace < 0) return;
    char line[320];
    const char* name = intno == 0x21 ? Int21Name(in.ah()) : nullptr;
    std::snprintf(line, sizeof line,
                  "%s int %02Xh AX=%04X BX=%04X CX=%04X DX=%04X SI=%04X DI=%04X DS=%04X "
                  "ES=%04X -> CF=%d AX=%04X%s%s\n",
                  caller.c_str(), intno, in.ax, in.bx, in.cx, in.dx, in.si, in.di, in.ds, in.es,
                  out.flags & pc::kFlagCarry, out.ax, name ? " " : "", name ? name : "");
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

void Process::Service(uint8_t intno, Cpu& r) {
    switch (intno) {
    case 0x10:
    case 0x11:
    case 0x12:
    case 0x15:
    case 0x16:
    case 0x1A: return Bios(intno, r);
    case 0x00: return DivideOverflow();
    // The BIOS's own handler of INTO's overflow is an IRET: DOS leaves it.
    case 0x04: return;
    case 0x20: return End(0);
    case 0x21: return Int21(r);
    case 0x5F: return Graphics(r);
    case 0x7E: return SystemManager(r);
    case 0x27: return Fault("Terminate and stay resident is not possible here");
    // Fast console output: the console device, not standard output.
    case 0x29: return ConsoleError(std::string(1, static_cast<char>(r.al())));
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
    if (intno == 0x10 && r.ah() == 0x00 && !machine::KnownVideoMode(r.al() & 0x7F))
        return MissingMode(r.al() & 0x7F);
    pc::Regs regs = r.Regs();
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
    r.Take(regs);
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

void Process::Serve(uint8_t intno) {
    if (BackFromHandler(intno)) return;
    Cpu r = Get();
    const Cpu in = r;
    Service(intno, r);
    if (switched_) {
        // A child's registers are in place; the call was its parent's.
        switched_ = false;
        Trace(intno, in, r, parents_.back().program.path);
        return;
    }
    if (CallPendingHandler(in)) return;
    if (!ended_) Put(r);
    Trace(intno, in, r, program_.path);
    // A Ctrl+Break while the service ran (a BIOS key wait that got its
    // 0000h) reaches the program's int 1Bh before its next instruction.
    if (!ended_ && (cpu_->x86.R_FLG & kFlagIf) && TakeInt1B()) Interrupt(0x1B);
}

void Process::DivideOverflow() {
    // DOS's handler of int 0: the message, then the program ends as by
    // Ctrl+C.
    ConsoleError("\r\nDivide overflow\r\n");
    End(0, kByBreak);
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
