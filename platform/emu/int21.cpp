// int 21h for emulated programs: each function decodes its registers and
// guest buffers and calls the dos:: service that host programs call.
#include "platform/emu/blocks.h"
#include "platform/emu/process.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/pc.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstring>
#include <iterator>

namespace emu {
namespace {

constexpr uint8_t kLastDrive = 26;
constexpr size_t kPathMax = 128;
constexpr size_t kSearches = 16;
constexpr uint8_t kCtrlC = 0x03;

// The DTA of find-first/next: 21 bytes of the search's own, then the entry.
namespace dta {
constexpr uint16_t kSlot = 13, kTag = 15, kAttrib = 21, kTime = 22, kDate = 24, kSize = 26,
                   kName = 30;
} // namespace dta

void Ok(Cpu& r) {
    r.flags &= static_cast<uint16_t>(~pc::kFlagCarry);
}

class Dos {
  public:
    Dos(Process& p, Cpu& r) : p_(p), r_(r), mem_(p.mem()) {}
    // The function AH names, from the table of them.
    void Call();
    void CheckBreak();

    // The functions, by the names DOS's references give them.
    void TerminateProgram() { p_.End(0); }
    void ReadCharacterWithEcho() { r_.set_al(ReadChar(true)); }
    void WriteCharacter() { p_.Console(std::string(1, static_cast<char>(r_.dl()))); }
    void DirectConsoleIo();
    void DirectCharacterInput() { r_.set_al(ReadChar(false, false)); }
    void CharacterInputWithoutEcho() { r_.set_al(ReadChar(false)); }
    void WriteString() { p_.Console(mem_.Until(r_.ds, r_.dx, '$')); }
    void BufferedInput();
    void GetInputStatus();
    void FlushBufferAndRead();
    void DiskReset() {} // nothing is held back: every write is on the drive already
    void SelectDefaultDrive() {
        dos::SetDrive(r_.dl());
        r_.set_al(kLastDrive);
    }
    void GetDefaultDrive() { r_.set_al(static_cast<uint8_t>(dos::GetDrive())); }
    void SetDiskTransferAddress() {
        p_.program().dta_seg = r_.ds;
        p_.program().dta_off = r_.dx;
    }
    void SetInterruptVector() {
        mem_.Write16(r_.al() * 4u, r_.dx);
        mem_.Write16(r_.al() * 4u + 2, r_.ds);
    }
    void ParseFilenameIntoFcb();
    void GetSystemDate();
    void SetSystemDate() { SetClock(true); }
    void GetSystemTime();
    void SetSystemTime() { SetClock(false); }
    void GetDiskTransferAddress() {
        r_.es = p_.program().dta_seg;
        r_.bx = p_.program().dta_off;
    }
    void GetDosVersion();
    void TerminateAndStayResident() {
        p_.Fault("Terminate and stay resident is not possible here");
    }
    void ExtendedBreakChecking();
    void GetInterruptVector() {
        r_.bx = mem_.Read16(r_.al() * 4u);
        r_.es = mem_.Read16(r_.al() * 4u + 2);
    }
    void GetFreeDiskSpace();
    void SwitchCharacter();
    void GetCountryInformation();
    void CreateSubdirectory() {
        Drive(PathDx(), true, [&] { return dos::MakeDir(PathDx().c_str()); });
    }
    void RemoveSubdirectory() {
        Drive(PathDx(), true, [&] { return dos::RemoveDir(PathDx().c_str()); });
    }
    void SetCurrentDirectory() {
        Drive(PathDx(), false, [&] { return dos::ChangeDir(PathDx().c_str()); });
    }
    void CreateFile();
    void OpenExistingFile();
    void CloseFile() { Result(dos::Close(r_.bx)); }
    void ReadFile();
    void WriteFile();
    void DeleteFile() {
        Drive(PathDx(), true, [&] { return dos::Delete(PathDx().c_str()); });
    }
    void SetFilePosition();
    void FileAttributes();
    void Ioctl();
    void DuplicateHandle();
    void ForceDuplicateHandle() { Result(dos::ForceDuplicate(r_.bx, r_.cx)); }
    void GetCurrentDirectory();
    void AllocateMemory();
    void FreeMemory();
    void ResizeMemoryBlock();
    void Exec();
    void TerminateWithReturnCode() { p_.End(r_.al()); }
    void GetReturnCode() { r_.ax = p_.TakeChildCode(); }
    void FindFirstMatchingFile();
    void FindNextMatchingFile();
    void SetCurrentPsp() { p_.SetCurrentPsp(r_.bx); }
    void GetCurrentPsp() { r_.bx = p_.psp(); }
    void RenameFile() {
        Drive(PathDx(), true,
              [&] { return dos::Rename(PathDx().c_str(), Path(r_.es, r_.di).c_str()); });
    }
    void FileDateAndTime();
    void GetExtendedError();
    void CreateTemporaryFile();
    void CreateNewFile();
    void CanonicalizePath();
    // The PSP's own table of 20 handles serves any count up to its size, as
    // in DOS; a larger table would need memory of its own, which this DOS
    // does not give: refused as DOS refuses one it has no memory for.
    void SetHandleCount() { r_.bx <= dos::kHandles ? Ok(r_) : Fail(dos::kInsufficientMemory); }
    void CommitFile() { Result(dos::Commit(r_.bx)); }
    void ExtendedOpenCreate();

  private:
    void Fail(uint16_t error) {
        p_.dos_state().last_error = error;
        r_.ax = error;
        r_.flags |= pc::kFlagCarry;
    }
    void Result(dos::Error e) { e == dos::kOk ? Ok(r_) : Fail(e); }
    std::string Path(uint16_t seg, uint16_t off) const { return mem_.String(seg, off, kPathMax); }
    std::string PathDx() const { return Path(r_.ds, r_.dx); }

    // `brk`: Ctrl+C breaks, as in the functions DOS checks it for.
    uint8_t ReadChar(bool echo, bool brk = true);
    bool KeyReady();
    // Opens `path` by `open` (a dos:: open giving the handle), then gives
    // a file made new the attributes CX asks for.
    template <typename Opening>
    void Open(const std::string& path, bool creates, uint16_t attrib, Opening open);
    // A call that reaches the drive of `path`, made by `call`; on a drive
    // whose folder is not there, or (for a `change` to a folder's entries:
    // create, delete, rename, a directory made or removed) refused in a
    // write-protected folder, it is DOS's critical error, with int 24h's
    // choice. Whether it was made.
    template <typename Work> bool Drive(const std::string& path, bool change, Work call);
    void PutFound(const dos::FindData& f, uint16_t slot, uint16_t tag);
    void SetClock(bool date);

    Process& p_;
    Cpu& r_;
    Memory& mem_;
};

// A key from standard input: the keyboard, or the redirected file. An
// extended key gives 0 first and its scan code at the next read, as DOS does.
uint8_t Dos::ReadChar(bool echo, bool brk) {
    if (p_.dos_state().pending_scan >= 0) {
        uint8_t scan = static_cast<uint8_t>(p_.dos_state().pending_scan);
        p_.dos_state().pending_scan = -1;
        return scan;
    }
    uint8_t ch;
    if (!dos::ReadsKeyboard(dos::kStdIn)) {
        size_t got = 0;
        if (dos::Read(dos::kStdIn, &ch, 1, &got) != dos::kOk || got != 1)
            ch = 0x1A; // the end of the file reads Ctrl+Z
    } else {
        pc::Regs k;
        pc::Int86(0x16, k); // AH=00h: waits for a key
        // Ctrl+Break while DOS waited: the program's int 1Bh, or DOS's flag,
        // a break where DOS looks for one; its mark in the ring types nothing.
        while (k.ax == machine::kBreakMark) {
            if (p_.BreakInterrupt()) return 0;
            if (brk && dos::CheckBreak()) {
                p_.BreakProgram();
                return 0;
            }
            k = pc::Regs{};
            pc::Int86(0x16, k);
        }
        ch = pc::Lo(k.ax);
        if (ch == 0 || ch == 0xE0) {
            ch = 0;
            p_.dos_state().pending_scan = pc::Hi(k.ax);
        }
        if (ch == kCtrlC && brk) {
            p_.BreakProgram();
            return 0;
        }
    }
    if (echo && ch) p_.Console(std::string(1, static_cast<char>(ch)));
    return ch;
}

bool Dos::KeyReady() {
    if (p_.dos_state().pending_scan >= 0) return true;
    if (!dos::ReadsKeyboard(dos::kStdIn)) return true;
    uint16_t key;
    if (!p_.PollKey(0x01, &key)) return false;
    if (key != machine::kBreakMark) return true;
    // Ctrl+Break's mark is no key: DOS drops it (its flag is the break).
    machine::TakeKey(mem_.image(), &key);
    return false;
}

// The keys of buffered input (0Ah): standard input's, the keyboard's as the
// program takes its breaks or a redirected file's; echoed to standard output.
class InputKeys : public dos::Terminal {
  public:
    explicit InputKeys(Process& p) : p_(p) {}
    int Key() override {
        if (dos::ReadsKeyboard(dos::kStdIn)) return p_.Key();
        uint8_t ch;
        size_t got = 0;
        if (dos::Read(dos::kStdIn, &ch, 1, &got) != dos::kOk || got != 1)
            return 0x1A; // the end of the file reads Ctrl+Z
        return ch == '\n' ? '\r' : ch;
    }
    void Show(std::string_view text) override { p_.Console(text); }
    bool Break() override { return p_.BreakProgram(true), true; }

  private:
    Process& p_;
};

void Dos::BufferedInput() {
    const uint16_t seg = r_.ds, off = r_.dx;
    const uint8_t size = mem_.Read8(Linear(seg, off));
    if (size == 0) return;
    // What the buffer holds from the last read is the template, as DOS
    // keeps it, when its count fits.
    std::string last(mem_.Read8(Linear(seg, static_cast<uint16_t>(off + 1))), '\0');
    if (last.size() >= size) last.clear();
    mem_.CopyIn(seg, static_cast<uint16_t>(off + 2), last.data(), last.size());
    InputKeys keys(p_);
    std::string line;
    const dos::LineEnd end = dos::EditLine(keys, size - 1u, &line, last);
    if (end == dos::LineEnd::kBreak || end == dos::LineEnd::kGivenUp) return;
    p_.Console("\r");
    mem_.Write8(Linear(seg, static_cast<uint16_t>(off + 1)), static_cast<uint8_t>(line.size()));
    line += '\r';
    mem_.CopyOut(seg, static_cast<uint16_t>(off + 2), line.data(), line.size());
}

template <typename Work> bool Dos::Drive(const std::string& path, bool change, Work call) {
    constexpr uint8_t kWrite = 0x01, kDirectory = 2 << 1, kMayFail = 0x08, kMayRetry = 0x10;
    for (;;) {
        const dos::Error e = call();
        // A drive without its disk fails the first read, whatever the call.
        uint8_t error, area = kDirectory | kMayFail | kMayRetry;
        if (e == dos::kNotReady) {
            error = kDriveNotReady;
        } else if (change && e == dos::kAccessDenied && dos::WriteProtected(path.c_str())) {
            error = kWriteProtect;
            area |= kWrite;
        } else {
            Result(e);
            return e == dos::kOk;
        }
        const uint8_t drive =
            path.size() > 1 && path[1] == ':'
                ? static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(path[0])) - 'A')
                : static_cast<uint8_t>(dos::GetDrive());
        switch (p_.CriticalError(drive, area, error)) {
        case Process::kRetry: continue;
        case Process::kIgnore:
        case Process::kFail: Fail(dos::kFailOnCritical); return false;
        default: return false; // ended, or the program's handler answers
        }
    }
}

// Ctrl+C waiting in the keyboard, or Ctrl+Break, breaks at the calls DOS
// looks for them; Ctrl+Break goes to the program's int 1Bh when it has one.
void Dos::CheckBreak() {
    if (p_.BreakInterrupt()) return;
    if (dos::CheckBreak()) p_.BreakProgram();
}

template <typename Opening>
void Dos::Open(const std::string& path, bool creates, uint16_t attrib, Opening open) {
    int handle;
    bool made = creates;
    if (!Drive(path, creates, [&] { return open(&handle, &made); })) return;
    if (made && (attrib & (dos::kReadOnly | dos::kHidden | dos::kSystem)))
        dos::SetAttributes(path.c_str(), static_cast<uint8_t>(attrib & 0x27));
    r_.ax = static_cast<uint16_t>(handle);
    Ok(r_);
}

void Dos::ReadFile() {
    std::string data(r_.cx, '\0');
    size_t done = 0;
    const dos::Error e = dos::Read(r_.bx, data.data(), data.size(), &done);
    // A break at the console: int 23h ends the program or makes the call again.
    if (p_.Breaking()) return;
    if (e) return Fail(e);
    mem_.CopyOut(r_.ds, r_.dx, data.data(), done);
    r_.ax = static_cast<uint16_t>(done);
    Ok(r_);
}

void Dos::WriteFile() {
    std::string data(r_.cx, '\0');
    mem_.CopyIn(r_.ds, r_.dx, data.data(), data.size());
    size_t done = 0;
    // A write of nothing cuts the file at its position.
    const dos::Error e =
        data.empty() ? dos::Truncate(r_.bx) : dos::Write(r_.bx, data.data(), data.size(), &done);
    if (e) return Fail(e);
    r_.ax = static_cast<uint16_t>(done);
    Ok(r_);
}

void Dos::Ioctl() {
    constexpr uint16_t kIsDevice = 0x0080;
    const uint8_t sub = r_.al();
    if (sub <= 1) {
        uint16_t info;
        if (dos::Error e = dos::DeviceInfo(r_.bx, &info)) return Fail(e);
        if (sub == 1) return (info & kIsDevice) ? Ok(r_) : Fail(dos::kInvalidFunction);
        r_.dx = info;
        return Ok(r_);
    }
    const int drive = (r_.bx & 0xFF) ? (r_.bx & 0xFF) - 1 : dos::GetDrive();
    std::string cwd;
    if ((sub == 0x08 || sub == 0x09 || sub == 0x0E) && dos::GetCurrentDir(drive, &cwd))
        return Fail(dos::kInvalidDrive);
    switch (sub) {
    case 0x08: r_.ax = 1; return Ok(r_);    // fixed, not removable
    case 0x09: r_.dx = 0; return Ok(r_);    // local
    case 0x0E: r_.set_al(0); return Ok(r_); // one letter for the drive
    default: p_.Missing(0x21, r_.ax); return Fail(dos::kInvalidFunction);
    }
}

void Dos::PutFound(const dos::FindData& f, uint16_t slot, uint16_t tag) {
    uint8_t d[43] = {};
    d[0] = static_cast<uint8_t>(dos::GetDrive() + 1);
    std::memcpy(&d[dta::kSlot], &slot, 2);
    std::memcpy(&d[dta::kTag], &tag, 2);
    d[dta::kAttrib] = f.attrib;
    std::memcpy(&d[dta::kTime], &f.wr_time, 2);
    std::memcpy(&d[dta::kDate], &f.wr_date, 2);
    std::memcpy(&d[dta::kSize], &f.size, 4);
    std::memcpy(&d[dta::kName], f.name, sizeof f.name);
    mem_.CopyOut(p_.program().dta_seg, p_.program().dta_off, d, sizeof d);
}

void Dos::FindFirstMatchingFile() {
    if (p_.program().searches.size() < kSearches) p_.program().searches.resize(kSearches);
    const uint16_t slot = static_cast<uint16_t>(p_.program().next_search % kSearches);
    const uint16_t tag = ++p_.program().next_search;
    dos::FindData& f = p_.program().searches[slot];
    const std::string pattern = PathDx();
    const bool found = Drive(pattern, false, [&] {
        const dos::Error e = dos::FindFirst(pattern.c_str(), static_cast<uint8_t>(r_.cx), &f);
        // A name without wildcards that is not there is "file not found".
        return e == dos::kNoMoreFiles && pattern.find_first_of("*?") == std::string::npos
                   ? dos::kFileNotFound
                   : e;
    });
    if (!found) return;
    PutFound(f, slot, tag);
    Ok(r_);
}

void Dos::FindNextMatchingFile() {
    uint16_t slot = mem_.Read16(
        Linear(p_.program().dta_seg, static_cast<uint16_t>(p_.program().dta_off + dta::kSlot)));
    uint16_t tag = mem_.Read16(
        Linear(p_.program().dta_seg, static_cast<uint16_t>(p_.program().dta_off + dta::kTag)));
    // A search whose slot a later one took has nothing more to give.
    if (slot >= p_.program().searches.size() || tag == 0 || tag > p_.program().next_search ||
        p_.program().next_search - tag >= static_cast<int>(kSearches))
        return Fail(dos::kNoMoreFiles);
    dos::FindData& f = p_.program().searches[slot];
    if (dos::Error e = dos::FindNext(&f)) return Fail(e);
    PutFound(f, slot, tag);
    Ok(r_);
}

// The United States' conventions: month-day-year, 12-hour clock, "$".
void Dos::GetCountryInformation() {
    if (r_.dx == 0xFFFF) return Fail(dos::kInvalidFunction); // setting it is not possible
    uint8_t c[34] = {};
    c[2] = '$', c[7] = ',', c[9] = '.', c[11] = '-', c[13] = ':';
    c[16] = 2;                         // digits after the decimal point
    std::memcpy(&c[18], &kRetfOff, 2); // the case map: upper case stays as it is

    std::memcpy(&c[20], &kTrapSeg, 2);
    c[22] = ',';
    mem_.CopyOut(r_.ds, r_.dx, c, sizeof c);
    r_.bx = 1;
    r_.ax = 1;
    Ok(r_);
}

// The date (CX year, DH month, DL day) or the time (CH:CL:DH) set on the
// machine's clock; AL 0, or FFh for one that does not exist.
void Dos::SetClock(bool date) {
    dos::DateTime t = dos::GetDateTime();
    if (date) {
        t.year = r_.cx;
        t.month = pc::Hi(r_.dx);
        t.day = pc::Lo(r_.dx);
    } else {
        t.hour = pc::Hi(r_.cx);
        t.minute = pc::Lo(r_.cx);
        t.second = pc::Hi(r_.dx);
    }
    r_.set_al(dos::SetDateTime(t) == dos::kOk ? 0 : 0xFF);
}

void Dos::ExtendedOpenCreate() {
    const std::string path = Path(r_.ds, r_.si);
    constexpr uint8_t kNoInherit = 0x80;
    const uint8_t access = r_.bx & 7;
    if (access > 2) return Fail(dos::kInvalidAccess);
    const unsigned mode = (access == 0 ? dos::kRead : dos::kReadWrite) |
                          ((r_.bx & kNoInherit) ? dos::kNoInherit : 0u);
    const unsigned action = r_.dx & 0xFF;
    dos::Taken taken = dos::Taken::kOpened;
    Open(path, (action & dos::kCreateMissing) != 0, r_.cx, [&](int* handle, bool* made) {
        const dos::Error e = dos::OpenExtended(path.c_str(), mode, action, handle, &taken);
        *made = e == dos::kOk && taken == dos::Taken::kCreated;
        return e;
    });
    if (!(r_.flags & pc::kFlagCarry)) r_.cx = static_cast<uint16_t>(taken);
}

// A new file of a made-up name in the folder DS:DX names; the name is
// added to the caller's path.
void Dos::CreateTemporaryFile() {
    const std::string dir = PathDx();
    std::string path;
    Open(dir, true, r_.cx, [&](int* handle, bool*) {
        return dos::CreateTemporary(dir.c_str(), dos::kCreate, handle, &path);
    });
    if (!(r_.flags & pc::kFlagCarry)) mem_.CopyOut(r_.ds, r_.dx, path.c_str(), path.size() + 1);
}

// The lowest free handle for what BX has open.
void Dos::DuplicateHandle() {
    int copy;
    if (dos::Error e = dos::Duplicate(r_.bx, &copy)) return Fail(e);
    r_.ax = static_cast<uint16_t>(copy);
    Ok(r_);
}

void Dos::DirectConsoleIo() {
    if (r_.dl() != 0xFF) return WriteCharacter();
    if (!KeyReady()) {
        r_.flags |= pc::kFlagZero;
        return r_.set_al(0);
    }
    r_.flags &= static_cast<uint16_t>(~pc::kFlagZero);
    r_.set_al(ReadChar(false, false));
}

void Dos::GetInputStatus() {
    // A break breaks here (the check before the call saw any that was
    // there; this one may have come while it waited).
    const bool ready = KeyReady();
    CheckBreak();
    if (p_.Breaking()) return;
    r_.set_al(ready ? 0xFF : 0x00);
}

// The keys typed ahead are dropped, then the input function in AL runs.
void Dos::FlushBufferAndRead() {
    uint16_t code;
    while (machine::TakeKey(mem_.image(), &code))
        continue;
    p_.dos_state().pending_scan = -1;
    const uint8_t al = r_.al();
    if (al == 0x01 || al == 0x06 || al == 0x07 || al == 0x08 || al == 0x0A) {
        r_.set_ah(al);
        Call();
    }
    r_.set_ah(0x0C);
}

void Dos::ParseFilenameIntoFcb() {
    char text[kPathMax];
    mem_.CopyIn(r_.ds, r_.si, text, sizeof text);
    size_t len = 0;
    while (len < sizeof text && text[len] != '\r' && text[len] != 0)
        ++len;
    uint8_t fcb[12];
    mem_.CopyIn(r_.es, r_.di, fcb, sizeof fcb);
    size_t taken;
    uint8_t result = ParseFcbName(std::string_view(text, len), r_.al(), fcb, &taken);
    std::string cwd;
    if (fcb[0] && dos::GetCurrentDir(fcb[0] - 1, &cwd) == dos::kInvalidDrive) result = 0xFF;
    mem_.CopyOut(r_.es, r_.di, fcb, sizeof fcb);
    r_.si = static_cast<uint16_t>(r_.si + taken);
    r_.set_al(result);
}

void Dos::GetSystemDate() {
    const dos::DateTime t = dos::GetDateTime();
    r_.cx = t.year;
    r_.dx = pc::Word(t.month, t.day);
    r_.set_al(t.weekday);
}

void Dos::GetSystemTime() {
    const dos::DateTime t = dos::GetDateTime();
    r_.cx = pc::Word(t.hour, t.minute);
    r_.dx = pc::Word(t.second, 0);
}

void Dos::GetDosVersion() {
    r_.ax = 0x0005; // 5.00
    r_.bx = 0xFF00; // MS-DOS, serial number 0
    r_.cx = 0;
}

void Dos::ExtendedBreakChecking() {
    switch (r_.al()) {
    case 0x00: r_.dx = pc::Word(pc::Hi(r_.dx), p_.dos_state().break_check); return;
    case 0x01: p_.dos_state().break_check = r_.dl() & 1; return;
    case 0x05: r_.dx = pc::Word(pc::Hi(r_.dx), 3); return; // booted from C:
    case 0x06: r_.bx = 0x0005, r_.dx = 0; return;          // the true version, 5.00
    default: r_.set_al(0xFF); return;
    }
}

void Dos::GetFreeDiskSpace() {
    const int drive = r_.dl() ? r_.dl() - 1 : dos::GetDrive();
    uint64_t free_bytes, total;
    if (dos::GetDiskFree(drive, &free_bytes, &total)) {
        r_.ax = 0xFFFF;
        return;
    }
    constexpr uint64_t kCluster = 64 * 512; // the largest clusters FAT16 has
    r_.ax = 64;
    r_.cx = 512;
    r_.bx = static_cast<uint16_t>(std::min<uint64_t>(free_bytes / kCluster, 0xFFFF));
    r_.dx = static_cast<uint16_t>(std::min<uint64_t>(total / kCluster, 0xFFFF));
}

void Dos::SwitchCharacter() {
    if (r_.al() == 0x00) {
        r_.dx = pc::Word(pc::Hi(r_.dx), p_.dos_state().switch_char);
        return r_.set_al(0);
    }
    if (r_.al() == 0x01) {
        p_.dos_state().switch_char = r_.dl();
        return r_.set_al(0);
    }
    r_.set_al(0xFF);
}

void Dos::CreateFile() {
    const std::string path = PathDx();
    Open(path, true, r_.cx,
         [&](int* handle, bool*) { return dos::Open(path.c_str(), dos::kCreate, handle); });
}

void Dos::OpenExistingFile() {
    const uint8_t al = r_.al();
    if ((al & 7) > 2) return Fail(dos::kInvalidAccess);
    const std::string path = PathDx();
    const unsigned mode =
        ((al & 7) == 0 ? dos::kRead : dos::kReadWrite) | ((al & 0x80) ? dos::kNoInherit : 0u);
    Open(path, false, 0, [&](int* handle, bool*) { return dos::Open(path.c_str(), mode, handle); });
}

void Dos::SetFilePosition() {
    int64_t at = 0;
    const int32_t offset = static_cast<int32_t>(static_cast<uint32_t>(r_.cx) << 16 | r_.dx);
    if (r_.al() > 2) return Fail(dos::kInvalidFunction);
    if (dos::Error e = dos::Seek(r_.bx, offset, static_cast<dos::Origin>(r_.al()), &at))
        return Fail(e);
    r_.ax = static_cast<uint16_t>(at);
    r_.dx = static_cast<uint16_t>(at >> 16);
    Ok(r_);
}

void Dos::FileAttributes() {
    const std::string path = PathDx();
    if (r_.al() == 0) {
        uint8_t attrib;
        if (Drive(path, false, [&] { return dos::GetAttributes(path.c_str(), &attrib); }))
            r_.cx = attrib;
        return;
    }
    if (r_.al() == 1) {
        const uint8_t attrib = static_cast<uint8_t>(r_.cx);
        Drive(path, false, [&] { return dos::SetAttributes(path.c_str(), attrib); });
        return;
    }
    Fail(dos::kInvalidFunction);
}

void Dos::GetCurrentDirectory() {
    std::string cwd;
    const int drive = r_.dl() ? r_.dl() - 1 : dos::GetDrive();
    if (dos::Error e = dos::GetCurrentDir(drive, &cwd)) return Fail(e);
    cwd = cwd.substr(3); // without "C:\"
    mem_.CopyOut(r_.ds, r_.si, cwd.c_str(), cwd.size() + 1);
    r_.ax = 0x0100;
    Ok(r_);
}

void Dos::AllocateMemory() {
    uint16_t largest, error;
    const uint16_t seg = Allocate(mem_, r_.bx, p_.psp(), &largest, &error);
    if (!seg) {
        r_.bx = largest;
        return Fail(error);
    }
    r_.ax = seg;
    Ok(r_);
}

void Dos::FreeMemory() {
    if (uint16_t error = Free(mem_, r_.es)) return Fail(error);
    Ok(r_);
}

void Dos::ResizeMemoryBlock() {
    uint16_t largest = 0;
    if (uint16_t error = Resize(mem_, r_.es, r_.bx, &largest)) {
        if (error == kNoMemory) r_.bx = largest;
        return Fail(error);
    }
    Ok(r_);
}

void Dos::Exec() {
    p_.Exec(r_);
    if (r_.flags & pc::kFlagCarry) p_.dos_state().last_error = r_.ax;
}

void Dos::FileDateAndTime() {
    uint16_t info;
    if (dos::Error e = dos::DeviceInfo(r_.bx, &info)) return Fail(e);
    if (info & 0x0080) return Fail(dos::kInvalidHandle); // a device has no date
    if (r_.al() == 0) {
        if (dos::Error e = dos::GetFileTime(r_.bx, &r_.dx, &r_.cx)) return Fail(e);
        return Ok(r_);
    }
    if (r_.al() == 1) return Result(dos::SetFileTime(r_.bx, r_.dx, r_.cx));
    Fail(dos::kInvalidFunction);
}

void Dos::GetExtendedError() {
    r_.ax = p_.dos_state().last_error;
    r_.bx = p_.dos_state().last_error == dos::kFileNotFound ||
                    p_.dos_state().last_error == dos::kPathNotFound
                ? 0x0803                                                // not found; ask the user
                : 0x0D04;                                               // unknown class; abort
    r_.cx = pc::Word(p_.dos_state().last_error ? 2 : 1, pc::Lo(r_.cx)); // locus: block device
}

void Dos::CreateNewFile() {
    const std::string path = PathDx();
    Open(path, true, r_.cx, [&](int* handle, bool*) {
        return dos::Open(path.c_str(), dos::kCreate | dos::kNew, handle);
    });
}

void Dos::CanonicalizePath() {
    std::string full;
    // As DOS: the path need not exist; a drive that is not there is a
    // malformed path (error 3).
    if (dos::Error e = dos::CanonicalPath(Path(r_.ds, r_.si).c_str(), &full))
        return Fail(e == dos::kInvalidDrive ? dos::kPathNotFound : e);
    full.resize(std::min(full.size(), kPathMax - 1));
    mem_.CopyOut(r_.es, r_.di, full.c_str(), full.size() + 1);
    Ok(r_);
}

// The functions of int 21h that the palmtop's DOS gives, by AH, each with
// its name in the DOS references.
struct Function {
    uint8_t ah;
    const char* name;
    void (Dos::*run)();
};
constexpr Function kFunctions[] = {
    {0x00, "Terminate program", &Dos::TerminateProgram},
    {0x01, "Read character with echo", &Dos::ReadCharacterWithEcho},
    {0x02, "Write character", &Dos::WriteCharacter},
    {0x06, "Direct console I/O", &Dos::DirectConsoleIo},
    {0x07, "Direct character input", &Dos::DirectCharacterInput},
    {0x08, "Character input without echo", &Dos::CharacterInputWithoutEcho},
    {0x09, "Write string", &Dos::WriteString},
    {0x0A, "Buffered input", &Dos::BufferedInput},
    {0x0B, "Get input status", &Dos::GetInputStatus},
    {0x0C, "Flush buffer and read", &Dos::FlushBufferAndRead},
    {0x0D, "Disk reset", &Dos::DiskReset},
    {0x0E, "Select default drive", &Dos::SelectDefaultDrive},
    {0x19, "Get default drive", &Dos::GetDefaultDrive},
    {0x1A, "Set disk transfer address", &Dos::SetDiskTransferAddress},
    {0x25, "Set interrupt vector", &Dos::SetInterruptVector},
    {0x29, "Parse filename into FCB", &Dos::ParseFilenameIntoFcb},
    {0x2A, "Get system date", &Dos::GetSystemDate},
    {0x2B, "Set system date", &Dos::SetSystemDate},
    {0x2C, "Get system time", &Dos::GetSystemTime},
    {0x2D, "Set system time", &Dos::SetSystemTime},
    {0x2F, "Get disk transfer address", &Dos::GetDiskTransferAddress},
    {0x30, "Get DOS version", &Dos::GetDosVersion},
    {0x31, "Terminate and stay resident", &Dos::TerminateAndStayResident},
    {0x33, "Extended break checking", &Dos::ExtendedBreakChecking},
    {0x35, "Get interrupt vector", &Dos::GetInterruptVector},
    {0x36, "Get free disk space", &Dos::GetFreeDiskSpace},
    {0x37, "Switch character", &Dos::SwitchCharacter},
    {0x38, "Get country information", &Dos::GetCountryInformation},
    {0x39, "Create subdirectory", &Dos::CreateSubdirectory},
    {0x3A, "Remove subdirectory", &Dos::RemoveSubdirectory},
    {0x3B, "Set current directory", &Dos::SetCurrentDirectory},
    {0x3C, "Create file", &Dos::CreateFile},
    {0x3D, "Open existing file", &Dos::OpenExistingFile},
    {0x3E, "Close file", &Dos::CloseFile},
    {0x3F, "Read file or device", &Dos::ReadFile},
    {0x40, "Write file or device", &Dos::WriteFile},
    {0x41, "Delete file", &Dos::DeleteFile},
    {0x42, "Set file position", &Dos::SetFilePosition},
    {0x43, "Get or set file attributes", &Dos::FileAttributes},
    {0x44, "IOCTL", &Dos::Ioctl},
    {0x45, "Duplicate handle", &Dos::DuplicateHandle},
    {0x46, "Force duplicate handle", &Dos::ForceDuplicateHandle},
    {0x47, "Get current directory", &Dos::GetCurrentDirectory},
    {0x48, "Allocate memory", &Dos::AllocateMemory},
    {0x49, "Free memory", &Dos::FreeMemory},
    {0x4A, "Resize memory block", &Dos::ResizeMemoryBlock},
    {0x4B, "Load and execute program", &Dos::Exec},
    {0x4C, "Terminate with return code", &Dos::TerminateWithReturnCode},
    {0x4D, "Get return code", &Dos::GetReturnCode},
    {0x4E, "Find first matching file", &Dos::FindFirstMatchingFile},
    {0x4F, "Find next matching file", &Dos::FindNextMatchingFile},
    {0x50, "Set current PSP", &Dos::SetCurrentPsp},
    {0x51, "Get current PSP", &Dos::GetCurrentPsp},
    {0x56, "Rename file", &Dos::RenameFile},
    {0x57, "Get or set file date and time", &Dos::FileDateAndTime},
    {0x59, "Get extended error information", &Dos::GetExtendedError},
    {0x5A, "Create temporary file", &Dos::CreateTemporaryFile},
    {0x5B, "Create new file", &Dos::CreateNewFile},
    {0x60, "Canonicalize path", &Dos::CanonicalizePath},
    {0x62, "Get current PSP", &Dos::GetCurrentPsp},
    {0x67, "Set handle count", &Dos::SetHandleCount},
    {0x68, "Commit file", &Dos::CommitFile},
    {0x6C, "Extended open or create", &Dos::ExtendedOpenCreate},
};
constexpr bool Ascending(const Function* f, size_t n) {
    for (size_t i = 1; i < n; ++i)
        if (f[i - 1].ah >= f[i].ah) return false;
    return true;
}
static_assert(Ascending(kFunctions, std::size(kFunctions)), "one entry per AH, in order");

// Each AH's entry in kFunctions, plus one; 0 for a function not there.
constexpr std::array<uint8_t, 256> kByAh = [] {
    std::array<uint8_t, 256> by{};
    for (size_t i = 0; i < std::size(kFunctions); ++i)
        by[kFunctions[i].ah] = static_cast<uint8_t>(i + 1);
    return by;
}();
static_assert(std::size(kFunctions) < 256);

void Dos::Call() {
    const uint8_t ah = r_.ah();
    if (const uint8_t entry = kByAh[ah]) return (this->*kFunctions[entry - 1].run)();
    p_.Missing(0x21, ah);
    // As DOS 5 answers a function it lacks; for the long-name services
    // (71h) with the carry set, which is how programs probe for them.
    if (ah == 0x71) {
        r_.ax = 0x7100;
        r_.flags |= pc::kFlagCarry;
        return;
    }
    r_.set_al(0);
}

} // namespace

const char* Int21Name(uint8_t ah) {
    return kByAh[ah] ? kFunctions[kByAh[ah] - 1].name : nullptr;
}

void Process::Int21(Cpu& r) {
    Dos dos(*this, r);
    // DOS looks for Ctrl+C at its console functions but the raw ones (06h,
    // 07h), and with BREAK ON at every call.
    const uint8_t ah = r.ah();
    if (dos_.break_check || (ah >= 0x01 && ah <= 0x0C && ah != 0x06 && ah != 0x07)) {
        dos.CheckBreak();
        if (Breaking()) return;
    }
    dos.Call();
}

} // namespace emu
