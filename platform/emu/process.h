// One emulated DOS program: its memory, its CPU (libx86emu, glued in
// cpu_hooks.cpp), its DOS state (dos_state.h), its timer and pace
// (timing.h), its own handlers DOS calls from inside a service
// (reentry.h), its children (exec.cpp) and the way out to the palmtop's
// services. INT n reaches the same pc:: and dos:: code host programs call;
// this layer only decodes registers and guest addresses.
#pragma once

#include "platform/dos/kernel.h"
#include "platform/emu/cpu.h"
#include "platform/emu/dos_state.h"
#include "platform/emu/loader.h"
#include "platform/emu/memory.h"
#include "platform/emu/reentry.h"
#include "platform/emu/timing.h"
#include "platform/machine/regs.h"
#include "platform/machine/timer.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct x86emu_s;

namespace emu {

inline constexpr int kErrorlevelFault = 255;
// The device errors of DOS's critical errors here, as int 24h's DI has them.
inline constexpr uint8_t kWriteProtect = 0x00, kDriveNotReady = 0x02;

// The name of the int 21h function AH names, as the DOS references give
// it; null for one the palmtop's DOS does not have.
const char* Int21Name(uint8_t ah);

// Reads a program file's bytes, up to what conventional memory holds.
bool ReadProgram(const std::string& host, std::string* bytes);

// Where the program's console and notes go (host descriptors; -1: none).
struct Streams {
    int host_out = -1;    // the runner's standard output, past the console
    int notes = 2;        // the runner's standard error: a line for each missing service
    int trace = -1;       // every interrupt call, when asked for
    bool console = false; // standard output is the palmtop's console
};

// The console's keyboard for DOS's line editor is the program's: a
// Ctrl+Break or Ctrl+C reaches its int 1Bh and 23h as DOS passes them on.
class Process : public dos::Terminal, public machine::TimerSource {
  public:
    Process(machine::Image& image, const Streams& streams);
    ~Process() override;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Loads the program; false with DOS's message when it cannot be.
    // Its memory starts at `first`: below it is what the programs waiting
    // for it hold.
    bool Load(std::string_view file, const std::string& path, std::string_view tail,
              const std::vector<std::string>& env, std::string* error, uint16_t first = kFirstMcb);
    // Runs it to its end; the errorlevel. While it runs it is the timer's
    // source and moves the tick count on.
    int Run();
    // The timer's time. With a fixed clock it is the program's own
    // instructions at the palmtop's pace (and the waits HLT skipped), so a
    // run with a fixed clock gets the same ticks at the same instructions
    // every time.
    int64_t TimerNs() const override;
    // Paced at `speed` times the real palmtop by instruction count; 0 (the
    // start) runs as fast as the host goes.
    void Pace(int speed) { speed_ = speed; }

    // ---- for the services ----
    Memory& mem() { return mem_; }
    // How a program ended, as 4Dh gives it in AH.
    enum Ending : uint8_t { kNormal = 0, kByBreak = 1, kByCriticalError = 2 };
    // Ends the running program; a child's parent goes on after its 4Bh.
    void End(int code, Ending how = kNormal);
    // Ends the program with one line on the console saying why.
    void Fault(const std::string& what);
    // int 10h AH=00h with a mode the palmtop's display cannot show (EGA's,
    // VGA's): one console line naming it, a note, the program ended.
    void MissingMode(uint8_t mode);
    // DOS's own divide error handler: "Divide overflow", the program ended.
    void DivideOverflow();
    // The first call of a service that is not there: one note, once.
    void Missing(uint8_t intno, uint16_t function);
    // Ctrl+C read from the console: "^C" shown (unless `shown`), then int 23h, whose default
    // ends the program; a handler the program set is called, and the DOS
    // function starts again when it returns (or the program ends, when it
    // returns with RETF and the carry set), as in DOS.
    void BreakProgram(bool shown = false);
    // The console as DOS's line editor reads it (dos::Terminal).
    int Key() override;
    void Show(std::string_view text) override;
    bool Break() override;
    // Ctrl+Break's call of int 1Bh (machine::CtrlBreak), when the program
    // hooked it: taken, to be made as the service returns, and the DOS call
    // starts again when the handler returns, as one the keyboard's
    // interrupt broke into. Then DOS sees no break. Whether it is.
    bool BreakInterrupt();
    // Whether the service should stop where it is: a break, or the end.
    bool Breaking() const { return reentry_.break_pending || reentry_.int1b_pending || ended_; }
    // The keyboard's status (int 16h 01h or 11h, as AH has it): whether a
    // key is there, and which. A look that finds none is the program
    // waiting for a key, as a reader that wants one, so a key script types
    // for it; one that asks again and again with little else between sleeps
    // until a key comes or the next tick, so no host CPU is kept busy.
    bool PollKey(uint8_t function, uint16_t* key);
    void Console(std::string_view bytes);      // DOS standard output
    void ConsoleError(std::string_view bytes); // DOS standard error: always the console

    // int 21h 4Bh: AL=00h starts a child and the parent goes on once it
    // ends; AL=01h loads one without starting it, as debuggers ask (its
    // start in the parameter block, it made the current program, the
    // caller going on); AL=03h loads an overlay. A real DOS child runs here, in the
    // parent's memory; a host program through the interpreter's program
    // start, the parent waiting.
    void Exec(Cpu& r);
    // 4Dh: the last child's code (AL) and how it ended (AH), given once.
    uint16_t TakeChildCode() {
        const uint16_t code = child_code_;
        child_code_ = 0;
        return code;
    }
    // DOS's critical error `error` (a device error as DI has it: write
    // protect, drive not ready) on `drive` (0 = A), `area` as AH has it:
    // the program's int 24h handler, or DOS's "Abort, Retry, Fail?" with
    // the key read from the keyboard. kRetry, kFail, or kAbort (the program
    // is ended); kHandler when the program's own handler is to be called.
    enum Critical : uint8_t { kIgnore = 0, kRetry = 1, kAbort = 2, kFail = 3, kHandler = 4 };
    Critical CriticalError(uint8_t drive, uint8_t area, uint8_t error);
    // Waits until what host programs wrote to the console stream is shown.
    void AwaitConsole();

    // The interrupt services; `r` is changed to what the caller gets back.
    void Service(uint8_t intno, Cpu& r);
    void Int21(Cpu& r);
    void Bios(uint8_t intno, Cpu& r);
    // int 5Fh with its buffers in the program's memory (video.cpp).
    void Graphics(Cpu& r);
    // int 7Eh: the System Manager's services, their arguments on the stack.
    void SystemManager(Cpu& r);

    // The current PSP (int 21h 51h and 62h): the running program's, or the
    // one 50h or a 4Bh AL=01h made current.
    uint16_t psp() const { return current_psp_; }
    // int 21h 50h: makes `seg` the current PSP, and its job file table DOS's,
    // when it is the PSP of a program here (the running one, a child 4Bh
    // AL=01h loaded, a parent); any other segment is left alone, as it could
    // point DOS's handles anywhere. Whether it was taken.
    bool SetCurrentPsp(uint16_t seg);
    // The job file table in the PSP of `psp`: the program's DOS handles.
    uint8_t* JobFileTable(uint16_t psp) { return mem_.ram() + Linear(psp, psp::kHandles); }
    // The running program's own DOS state, and DOS's for all of them.
    ProgramState& program() { return program_; }
    DosState& dos_state() { return dos_; }

  private:
    // What a parent keeps while its child runs, taken back whole when the
    // child ends: its own DOS state and the registers of its 4Bh call.
    struct Parent {
        ProgramState program;
        Cpu regs;
        uint16_t ss;
    };
    // 4Bh's pieces: an overlay loaded where the block says; a DOS child
    // loaded (and started, unless AL=01h only loads it); the parent's state
    // put away and the child's made the running program's.
    void ExecOverlay(Cpu& r, const std::string& bytes);
    void ExecDos(Cpu& r, uint8_t how, const std::string& bytes, const std::string& path,
                 std::string_view tail);
    void EnterChild(const Cpu& r, const Start& start, const std::string& path);
    void ExecHost(Cpu& r, const std::string& path, std::string_view tail);
    void ReturnToParent();
    void StartAt(const Start& start);
    std::vector<std::string> Environment(uint16_t seg) const;
    // Back from the program's int 24h handler: its answer in AL.
    void CriticalAnswer();
    // At DOS's entry for `intno`: whether it is a handler of the program's
    // coming back (int 23h's RETF with the carry set, int 24h's IRET), which
    // is all the call is.
    bool BackFromHandler(uint8_t intno);
    // After a service the caller of which (its registers `in`) is to go
    // through a handler of its own first: whether one was called.
    bool CallPendingHandler(const Cpu& in);
    // OnInterrupt's cases: a CPU fault; an INT the vector table sends to
    // the program's own handler; one that reaches DOS's or the BIOS's
    // entry, which is served. Each gives what the library is to do.
    int OnFault(uint8_t intno);
    int ThroughVector(uint8_t intno);
    void Serve(uint8_t intno);

    // The timer: a tick every 55 ms of the timer's time moves the BIOS's
    // count on and reaches a program that hooked int 08h or 1Ch, as the
    // PC's timer interrupt would.
    void Tick();
    // Takes Ctrl+Break's int 1Bh from the machine when the program hooked
    // it; otherwise it stays DOS's break flag.
    bool TakeInt1B();
    // Where the vector of `intno` leads, as a linear address; whether the
    // program set it to a handler of its own.
    uint32_t Vector(uint8_t intno) const;
    bool Hooked(uint8_t intno) const;
    void Interrupt(uint8_t intno);
    void Trace(uint8_t intno, const Cpu& in, const Cpu& out, const std::string& caller);
    Cpu Get() const;
    void Put(const Cpu& r);
    // A number as the notes and messages give it: `format` with up to two.
    static std::string Hex(const char* format, unsigned a, unsigned b = 0);
    // libx86emu's hooks (cpu_hooks.cpp).
    static int OnInterrupt(x86emu_s* cpu, uint8_t num, unsigned type);
    static int OnCode(x86emu_s* cpu);
    static unsigned OnMemory(x86emu_s* cpu, uint32_t addr, uint32_t* val, unsigned type);

    machine::Image& image_;
    Memory mem_;
    Streams streams_;
    x86emu_s* cpu_;
    ProgramState program_;
    DosState dos_;
    std::set<uint32_t> noted_;
    bool ended_ = false;
    int code_ = 0;
    ProgramClock clock_;
    int speed_ = 0;
    uint64_t last_poll_ = 0; // the instruction count at the last one
    Reentry reentry_;
    std::vector<Parent> parents_;
    uint16_t child_code_ = 0;
    Ending ending_ = kNormal;
    bool switched_ = false; // the service put another program's registers in place
    uint16_t current_psp_ = 0;
    // The instruction now running began with the trap flag set: int 1
    // comes before the next one, as the CPU's single step does.
    bool trap_due_ = false;
};

} // namespace emu
