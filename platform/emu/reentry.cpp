// A program's own handlers called from inside DOS: Ctrl+C's int 23h,
// Ctrl+Break's int 1Bh and the critical error's int 24h, each made as the
// service returns and the service taken up again, as DOS does.
#include "platform/emu/process.h"

#include "platform/machine/pc.h"

#include <x86emu.h>

#include <cctype>
#include <string>

namespace emu {
namespace {

constexpr uint16_t kIntInstructionBytes = 2; // INT n: back to it, the call is made again

// The start of DOS's message for a device error, as int 24h's DI has it.
const char* CriticalErrorText(uint8_t error) {
    return error == kDriveNotReady ? "Not ready" : "Write protect error";
}

} // namespace

void Process::BreakProgram(bool shown) {
    if (!shown) Console("^C\r\n");
    if (Hooked(0x23))
        reentry_.break_pending = true;
    else
        End(0, kByBreak);
}

bool Process::TakeInt1B() {
    if (!__atomic_load_n(&image_.ctrl_break, __ATOMIC_RELAXED) || !Hooked(0x1B)) return false;
    return __atomic_exchange_n(&image_.ctrl_break, 0, __ATOMIC_SEQ_CST) != 0;
}

bool Process::BreakInterrupt() {
    if (!TakeInt1B()) return false;
    reentry_.int1b_pending = true;
    return true;
}

Process::Critical Process::CriticalError(uint8_t drive, uint8_t area, uint8_t error) {
    // One inside the program's handler fails its call at once, as in DOS.
    if (reentry_.critical_armed) return kFail;
    if (Hooked(0x24)) {
        reentry_.critical_pending = true;
        reentry_.critical_drive = drive;
        reentry_.critical_area = area;
        reentry_.critical_error = error;
        return kHandler;
    }
    // DOS asks on the console itself, wherever standard output goes.
    ConsoleError(std::string("\r\n") + CriticalErrorText(error) +
                 ((area & 1) ? " writing" : " reading") + " drive " +
                 static_cast<char>('A' + drive) + "\r\nAbort, Retry, Fail?");
    for (;;) {
        pc::Regs k;
        pc::Int86(0x16, k); // AH=00h: waits for a key
        const char key = static_cast<char>(std::toupper(pc::Lo(k.ax)));
        if (key != 'A' && key != 'R' && key != 'F') continue;
        ConsoleError(std::string(1, key) + "\r\n");
        if (key == 'R') return kRetry;
        if (key == 'F') return kFail;
        End(0, kByCriticalError);
        return kAbort;
    }
}

// The handler's answer in AL, the caller's registers back as they were at
// its DOS call: retry makes the call again, fail ends it with error 83,
// abort ends the program. Ignore is not offered for these errors, so DOS
// takes it as fail.
void Process::CriticalAnswer() {
    auto& x = cpu_->x86;
    const uint8_t answer = x.R_AL;
    reentry_.critical_armed = false;
    Cpu r = reentry_.critical_in;
    x86emu_set_seg_register(cpu_, x.R_SS_SEL, reentry_.critical_ss);
    x86emu_set_seg_register(cpu_, x.R_CS_SEL, r.cs);
    x.R_ESP = r.sp;
    x.R_EIP = r.ip;
    if (answer == kRetry) {
        Put(r);
        x.R_EIP = static_cast<uint16_t>(r.ip - kIntInstructionBytes);
        return;
    }
    if (answer == kAbort) return End(0, kByCriticalError);
    r.ax = dos_.last_error = dos::kFailOnCritical;
    r.flags |= pc::kFlagCarry;
    Put(r);
}

bool Process::BackFromHandler(uint8_t intno) {
    auto& x = cpu_->x86;
    if (intno == 0x21 && reentry_.break_armed) {
        // Back from the program's int 23h handler at the DOS call: RETF left
        // the flags on the stack, and with the carry set ends the program.
        reentry_.break_armed = false;
        if (x.R_SP == static_cast<uint16_t>(reentry_.break_sp - 2)) {
            x.R_SP = static_cast<uint16_t>(x.R_SP + 2); // the flags the CPU pushed
            if (x.R_FLG & pc::kFlagCarry) {
                End(0);
                return true;
            }
        }
    }
    if (intno == 0x24 && reentry_.critical_armed) {
        CriticalAnswer();
        return true;
    }
    return false;
}

bool Process::CallPendingHandler(const Cpu& in) {
    if (ended_) return false;
    auto& x = cpu_->x86;
    if (reentry_.critical_pending) {
        // The program's handler, called as DOS calls it: the caller's
        // registers, AH the kind of error, AL the drive, DI the error
        // (write protect, not ready), BP:SI a block device's header. Its
        // IRET goes to the palmtop's int 24h entry, where its answer is taken.
        reentry_.critical_pending = false;
        reentry_.critical_armed = true;
        reentry_.critical_in = in;
        reentry_.critical_ss = x.R_SS;
        Cpu h = in;
        h.ax = pc::Word(reentry_.critical_area, reentry_.critical_drive);
        h.di = reentry_.critical_error;
        h.bp = kTrapSeg;
        h.si = kDeviceHeaderOff;
        Put(h);
        x86emu_set_seg_register(cpu_, x.R_CS_SEL, kTrapSeg);
        x.R_EIP = static_cast<uint16_t>(kTrapOff + 0x24 * kTrapSize);
        Interrupt(0x24);
        return true;
    }
    if (reentry_.int1b_pending) {
        // The program's int 1Bh returns to the call, which is made again.
        reentry_.int1b_pending = false;
        Put(in);
        x.R_EIP = static_cast<uint16_t>(x.R_IP - kIntInstructionBytes);
        Interrupt(0x1B);
        return true;
    }
    if (reentry_.break_pending) {
        // The call is made again once the handler returns to it.
        reentry_.break_pending = false;
        Put(in);
        x.R_EIP = static_cast<uint16_t>(x.R_IP - kIntInstructionBytes);
        reentry_.break_sp = x.R_SP;
        reentry_.break_armed = true;
        Interrupt(0x23);
        return true;
    }
    return false;
}

} // namespace emu
