// Child programs (int 21h 4Bh): a real DOS child in the parent's memory and
// CPU, a host program through the program start the interpreter uses.
#include "platform/dos/host.h"
#include "platform/emu/blocks.h"
#include "platform/emu/process.h"
#include "platform/machine/pc.h"

#include <x86emu.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>

namespace emu {
namespace {

static_assert(dos::kFirstFreeParagraph == kFirstMcb, "DOS's programs start where its blocks do");

constexpr size_t kFcbBytes = 12; // the drive, the name and the extension

// The parameter block of 4Bh AL=00h at ES:BX.
namespace exec {
constexpr uint16_t kEnv = 0, kTail = 2, kFcb1 = 6, kFcb2 = 10;
// AL=01h gives back the child's SS:SP and CS:IP, offset before segment.
constexpr uint16_t kStack = 0x0E, kEntry = 0x12;
} // namespace exec
// ... and of AL=03h.
namespace overlay {
constexpr uint16_t kSeg = 0, kReloc = 2;
} // namespace overlay
// What 4Bh does, by AL.
constexpr uint8_t kRun = 0x00, kLoadOnly = 0x01, kOverlay = 0x03;

void Fail(Cpu& r, uint16_t error) {
    r.ax = error;
    r.flags |= pc::kFlagCarry;
}

} // namespace

bool ReadProgram(const std::string& host, std::string* bytes) {
    // A FIFO or device in a program's place is no program: never waited on.
    int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    char buffer[65536];
    ssize_t n;
    // The load image is at most what fits in conventional memory; anything
    // after it is the program's to read itself.
    while ((n = read(fd, buffer, sizeof buffer)) > 0 && bytes->size() < kMemSize)
        bytes->append(buffer, static_cast<size_t>(n));
    close(fd);
    return n >= 0 || !bytes->empty();
}

std::vector<std::string> Process::Environment(uint16_t seg) const {
    std::vector<std::string> env;
    size_t at = 0;
    while (at < kEnvironmentMax) {
        std::string var = mem_.String(seg, static_cast<uint16_t>(at), kEnvironmentMax - at);
        if (var.empty()) break;
        at += var.size() + 1;
        env.push_back(std::move(var));
    }
    return env;
}

void Process::Exec(Cpu& r) {
    const uint8_t how = r.al();
    if (how != kRun && how != kLoadOnly && how != kOverlay) return Fail(r, dos::kInvalidFunction);
    const std::string name = mem_.String(r.ds, r.dx);
    dos::Resolved file;
    dos::Error e = dos::Resolve(image_, name, dos::Use::kProgram, &file);
    if (e == dos::kOk && !file.exists) e = dos::kFileNotFound;
    if (e == dos::kOk && file.is_dir) e = dos::kAccessDenied;
    if (e) return Fail(r, e);
    const uint32_t block = Linear(r.es, r.bx);

    std::string tail;
    if (how != kOverlay) {
        const uint16_t off = mem_.Read16(block + exec::kTail);
        const uint16_t seg = mem_.Read16(block + exec::kTail + 2);
        tail.resize(std::min<size_t>(mem_.Read8(Linear(seg, off)), psp::kTailMax));
        mem_.CopyIn(seg, static_cast<uint16_t>(off + 1), tail.data(), tail.size());
        if (dos::IsHostProgram(file.host)) {
            // A host program runs whole or not at all: none can be stepped.
            if (how == kLoadOnly) return Fail(r, dos::kInvalidFormat);
            return ExecHost(r, file.Full(), tail);
        }
    }
    // Its bytes go into DOS memory, so from now on it is data: a link that
    // leads out of the drive is not there.
    if (dos::Resolve(image_, name, dos::Use::kData, &file) != dos::kOk || !file.exists)
        return Fail(r, dos::kFileNotFound);
    std::string bytes;
    if (!ReadProgram(file.host, &bytes)) return Fail(r, dos::kAccessDenied);
    if (how == kOverlay) return ExecOverlay(r, bytes);
    ExecDos(r, how, bytes, file.Full(), tail);
}

void Process::ExecOverlay(Cpu& r, const std::string& bytes) {
    const uint32_t block = Linear(r.es, r.bx);
    uint16_t error;
    if (!LoadOverlay(mem_, bytes, mem_.Read16(block + overlay::kSeg),
                     mem_.Read16(block + overlay::kReloc), &error))
        return Fail(r, error);
    r.flags &= static_cast<uint16_t>(~pc::kFlagCarry);
}

void Process::ExecDos(Cpu& r, uint8_t how, const std::string& bytes, const std::string& path,
                      std::string_view tail) {
    const uint32_t block = Linear(r.es, r.bx);
    const uint16_t env_seg = mem_.Read16(block + exec::kEnv);
    const std::vector<std::string> env =
        Environment(env_seg ? env_seg : mem_.Read16(Linear(psp(), psp::kEnvironment)));
    Start start;
    std::string message;
    uint16_t error;
    if (!emu::Load(mem_, bytes, path, tail, env, &start, &message, psp(), &error)) {
        FreeOwned(mem_, kMcbLoading);
        if (start.psp) FreeOwned(mem_, start.psp);
        return Fail(r, error);
    }
    // The FCBs the parent gave, in place of the ones parsed from the tail.
    for (const auto& [field, at] :
         {std::pair{exec::kFcb1, psp::kFcb1}, {exec::kFcb2, psp::kFcb2}}) {
        uint8_t fcb[kFcbBytes];
        mem_.CopyIn(mem_.Read16(block + field + 2), mem_.Read16(block + field), fcb, sizeof fcb);
        mem_.CopyOut(start.psp, at, fcb, sizeof fcb);
    }
    // Int 22h, in the child's PSP and the vector, is where the parent goes
    // on: after its call.
    mem_.Write16(0x22 * 4u, r.ip);
    mem_.Write16(0x22 * 4u + 2, r.cs);
    mem_.Write16(Linear(start.psp, psp::kTerminate), r.ip);
    mem_.Write16(Linear(start.psp, psp::kTerminate + 2), r.cs);

    r.flags &= static_cast<uint16_t>(~pc::kFlagCarry);
    EnterChild(r, start, path);
    if (how == kLoadOnly) {
        // The caller goes on with its own registers; the child's start is in
        // the block, its starting AX (the FCB drives' validity) on its stack
        // at SS:SP, as DOS 5 leaves it for a debugger to pop.
        const auto sp = static_cast<uint16_t>(start.sp - 2);
        mem_.Write16(Linear(start.ss, sp), start.ax);
        mem_.Write16(block + exec::kStack, sp);
        mem_.Write16(block + exec::kStack + 2, start.ss);
        mem_.Write16(block + exec::kEntry, start.ip);
        mem_.Write16(block + exec::kEntry + 2, start.cs);
        return;
    }
    StartAt(start);
    switched_ = true;
}

void Process::EnterChild(const Cpu& r, const Start& start, const std::string& path) {
    parents_.push_back({std::move(program_), r, static_cast<uint16_t>(cpu_->x86.R_SS)});
    // The child has the parent's open files, but those opened not to be.
    dos::InheritHandles(JobFileTable(start.psp));
    dos::UseJobFileTable(JobFileTable(start.psp));
    program_ = ProgramState::Starting(start, path);
    current_psp_ = start.psp;
}

void Process::ExecHost(Cpu& r, const std::string& path, std::string_view tail) {
    const uint16_t env_seg = mem_.Read16(Linear(r.es, r.bx) + exec::kEnv);
    std::vector<std::string> env =
        Environment(env_seg ? env_seg : mem_.Read16(Linear(psp(), psp::kEnvironment)));
    std::vector<const char*> vars;
    for (const std::string& var : env)
        vars.push_back(var.c_str());
    vars.push_back(nullptr);
    int code = 0;
    // The host program and what it starts get the memory this program's
    // blocks leave.
    dos::SetChildMemoryBase(FirstFreeAbove(mem_));
    const dos::Error e = dos::Exec(path.c_str(), std::string(tail).c_str(), vars.data(), &code);
    // What it wrote went to the console's stream: on the screen before the
    // parent writes more.
    if (streams_.console) AwaitConsole();
    if (e) return Fail(r, e);
    child_code_ = static_cast<uint16_t>(code & 0xFF);
    r.flags &= static_cast<uint16_t>(~pc::kFlagCarry);
}

void Process::ReturnToParent() {
    assert(!parents_.empty());
    Parent& parent = parents_.back();
    const uint16_t child = program_.start.psp;
    // DOS puts back the vectors of 22h, 23h and 24h the child's PSP kept.
    uint8_t vectors[12];
    mem_.CopyIn(child, psp::kTerminate, vectors, sizeof vectors);
    mem_.CopyOut(0, 0x22 * 4, vectors, sizeof vectors);
    // The parent goes on at the child's int 22h: after its 4Bh call, unless
    // it set another (a debugger's, after AL=01h).
    const auto go_ip = static_cast<uint16_t>(vectors[0] | vectors[1] << 8);
    const auto go_cs = static_cast<uint16_t>(vectors[2] | vectors[3] << 8);
    // Its handles go; a file stays open while the parent has a handle on it.
    dos::CloseHandles(JobFileTable(child));
    dos::UseJobFileTable(JobFileTable(parent.program.start.psp));
    FreeOwned(mem_, child);
    child_code_ = static_cast<uint16_t>(ending_ << 8 | code_);

    program_ = std::move(parent.program);
    const Cpu regs = parent.regs;
    const uint16_t ss = parent.ss;
    parents_.pop_back();

    auto& x = cpu_->x86;
    Put(regs);
    x86emu_set_seg_register(cpu_, x.R_SS_SEL, ss);
    x86emu_set_seg_register(cpu_, x.R_CS_SEL, go_cs);
    x.R_ESP = regs.sp;
    x.R_EIP = go_ip;
    current_psp_ = program_.start.psp;
    trap_due_ = false;
    x.mode &= ~_MODE_HALTED;
    ended_ = false;
    ending_ = kNormal;
    reentry_.ProgramEnded();
}

} // namespace emu
