// A DOS program's run: its load, the run loop and the timer's ticks, its
// end, the console and keyboard as DOS passes them on, and each interrupt
// the palmtop answers sent to its service.
#include "platform/emu/process.h"

#include "platform/dos/host.h"
#include "platform/emu/blocks.h"
#include "platform/machine/host_streams.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/lock.h"
#include "platform/machine/pc.h"
#include "platform/machine/text_mode.h"

#include <x86emu.h>

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

namespace emu {
namespace {

constexpr uint64_t kPollGap = 2000; // instructions: closer looks are a wait loop
constexpr int kBusyPollMs = 1;
constexpr int kTickMs = 55;

} // namespace

std::string Process::Hex(const char* format, unsigned a, unsigned b) {
    char text[96];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Every IN and OUT reaches OnMemory, which answers it, so the library's own
// map of port permissions (its default handler's) stays empty: filling it
// would write and then scan 64 KiB at each start.
Process::Process(machine::Image& image, const Streams& streams)
    : image_(image), mem_(image), streams_(streams), cpu_(x86emu_new(X86EMU_PERM_RWX, 0)),
      clock_(image) {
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
    dos::WriteFd(streams_.notes, line);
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
    const char* name = "a mode of another adapter";
    for (const ModeName& m : kModeNames)
        if (m.mode == mode) name = m.name;
    const std::string need = Hex("needs video mode %02Xh (", mode) + name + ")";
    ConsoleError(program_.path + " " + need + "; the palmtop shows CGA modes 0-6\r\n");
    dos::WriteFd(streams_.notes, "palmtop: " + program_.path + " " + need +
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
    dos::WriteFd(streams_.trace, line);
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
        dos::WriteFd(streams_.host_out, std::string(1, static_cast<char>(r.al())));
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

} // namespace emu
