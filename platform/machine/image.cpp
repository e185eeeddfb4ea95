#include "platform/machine/image.h"

#include "platform/machine/console.h"
#include "platform/machine/text_mode.h"

#include "platform/gfx/service.h"

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace machine {
namespace {

Image* current = nullptr;
bool on_palmtop = false;
// What a palmtop program's heap grows by at once, and how much free space
// at its top it keeps (pages never touched cost nothing).
constexpr int kHeapStep = 256 << 10;
constexpr int kHeapKept = 1 << 20;

// Entry points of the interrupt handlers in the ROM stub area: an IRET for
// services nobody installed, a far jump where the System Manager sits.
constexpr uint16_t kStubIret = 0x00;
constexpr uint16_t kStubSysMgr7E = 0x10;
constexpr uint16_t kStubSysMgr7F = 0x20;
constexpr uint8_t kIret = 0xCF;
constexpr uint8_t kJmpFar = 0xEA;

void SetVector(Image& img, int vec, uint16_t seg, uint16_t off) {
    std::memcpy(&img.low[vec * 4], &off, 2);
    std::memcpy(&img.low[vec * 4 + 2], &seg, 2);
}

void PutW(Image& img, uint16_t off, uint16_t v) {
    std::memcpy(&img.low[kBiosSeg * 16 + off], &v, 2);
}

uint8_t& Bda(Image& img, uint16_t off) {
    return img.low[kBiosSeg * 16 + off];
}

void InitLock(Image& img) {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(&img.lock, &attr);
    pthread_mutexattr_destroy(&attr);
}

// The image cut short or taken away under a program: its mapping faults
// (SIGBUS) at the next touch. The program ends with a message naming the
// image and status 2, as the runner does; a fault anywhere else is the
// host's, with its default end.
struct Mapped {
    const char* start = nullptr;
    char message[kHostPathMax + 80];
    size_t length = 0;
};
Mapped mapped;

void OnLostImage(int signo, siginfo_t* info, void*) {
    const char* at = static_cast<const char*>(info->si_addr);
    if (mapped.start && at >= mapped.start && at < mapped.start + sizeof(Image)) {
        (void)!write(STDERR_FILENO, mapped.message, mapped.length);
        _exit(2);
    }
    signal(signo, SIG_DFL); // the fault comes again at once, now the host's
}

void EndOnLostImage(const Image* img, const std::string& path) {
    const int n = std::snprintf(mapped.message, sizeof mapped.message,
                                "palmtop: %s: machine image cut short or changed during the run\n",
                                path.c_str());
    mapped.length = std::min(static_cast<size_t>(std::max(n, 0)), sizeof mapped.message - 1);
    mapped.start = reinterpret_cast<const char*>(img);
    struct sigaction act = {};
    act.sa_sigaction = OnLostImage;
    act.sa_flags = SA_SIGINFO;
    sigemptyset(&act.sa_mask);
    sigaction(SIGBUS, &act, nullptr);
}

// Every refusal names the file and leaves it as it is.
std::nullptr_t Refuse(const std::string& path, const char* why, std::string* error) {
    if (error) *error = "palmtop: " + path + ": " + why;
    return nullptr;
}

// DATE and TIME take years 1980-2099: the clock is never further than this
// from the host's.
constexpr int64_t kClockOffsetMax = 200LL * 366 * 24 * 3600;

// Whether every representation the clipboard lists lies within its data,
// and its names end where their fields do.
bool SoundClipboard(const Clipboard& c) {
    if (c.open_by < 0 || c.count > Clipboard::kReps || c.used > Clipboard::kData ||
        c.writing < -1 || c.writing >= static_cast<int>(c.count) ||
        !std::memchr(c.owner, 0, sizeof c.owner))
        return false;
    for (uint16_t i = 0; i < c.count; ++i) {
        const Clipboard::Rep& r = c.reps[i];
        if (r.offset > c.used || r.length > c.used - r.offset ||
            !std::memchr(r.name, 0, sizeof r.name))
            return false;
    }
    return true;
}

// Puts back to start-up values what in an image with a right header no
// machine of ours could hold, so it is never run as it is: the names of the
// values put back, "" when all were sound.
std::string Repair(Image& img) {
    std::string repaired;
    auto note = [&](const char* what) {
        repaired += (repaired.empty() ? "" : ", ") + std::string(what);
    };
    switch (img.model) {
    case Model::None:
    case Model::Hp95:
    case Model::Hp100:
    case Model::Hp200: break;
    default: Configure(img, Config{}); note("model");
    }
    if (!KnownVideoMode(Bda(img, bda::kVideoMode))) {
        Bda(img, bda::kVideoMode) = kVideoCga;
        note("video mode");
    }
    uint16_t head, tail;
    std::memcpy(&head, &Bda(img, bda::kKbdHead), 2);
    std::memcpy(&tail, &Bda(img, bda::kKbdTail), 2);
    if (!bda::InKbdRing(head) || !bda::InKbdRing(tail)) {
        PutW(img, bda::kKbdHead, bda::kKbdBuf);
        PutW(img, bda::kKbdTail, bda::kKbdBuf);
        note("keyboard ring");
    }
    if (img.dos.current_drive >= kDrives) {
        img.dos.current_drive = 2;
        note("current drive");
    }
    bool folders_lost = false;
    for (int d = 0; d < kDrives; ++d)
        if (!std::memchr(img.dos.cwd[d], 0, kDosPathMax) ||
            !std::memchr(img.dos.root[d], 0, kHostPathMax)) {
            std::strcpy(img.dos.cwd[d], "\\");
            img.dos.root[d][0] = '\0';
            folders_lost = true;
        }
    if (folders_lost) note("drive folders");
    if (!SoundClipboard(img.clip)) {
        // What it held cannot be told apart from what it did not: emptied.
        img.clip.open_by = 0;
        img.clip.owner[0] = '\0';
        img.clip.count = 0;
        img.clip.writing = -1;
        img.clip.used = 0;
        ++img.clip.serial;
        note("clipboard");
    }
    if (img.text.row >= kTextRows || img.text.col >= kTextCols) {
        img.text.row = img.text.col = 0;
        note("cursor");
    }
    if (img.clock_offset < -kClockOffsetMax || img.clock_offset > kClockOffsetMax) {
        img.clock_offset = 0;
        note("clock");
    }
    return repaired;
}

// The private image of a program started outside any palmtop: a PC.
Image* PrivatePc() {
    static Image* pc = CreateAnonymous(Config{Model::None, false, false});
    return pc;
}

// The BIOS data the settings utility makes, which outlasts a restart as the
// palmtop's RAM does: key mode, battery readings and type, charging, light
// sleep and the two time-outs. The rest of the low memory is made anew.
struct Kept {
    uint16_t offset, size;
};
constexpr Kept kKeptBda[] = {
    {bda::kKeyMode, 1},    {bda::kMainBattery, 1}, {bda::kBackupBattery, 1}, {bda::kPower, 1},
    {bda::kLightSleep, 1}, {bda::kTimeOut1, 2},    {bda::kTimeOut2, 2},
};
constexpr bool InBda() {
    for (const Kept& k : kKeptBda)
        if (k.size < 1 || k.size > 2 || k.offset + k.size > 0x100) return false;
    return true;
}
static_assert(InBda(), "kept settings are bytes or words of the BIOS data area");

// What a palmtop holds only while it runs, at its start-up values: the
// vector table and the BIOS data area apart from the kept settings, the
// keyboard ring, CGA text at 80 x 25, the screens, drive C: at its root.
void StartUp(Image& img, const Config& config) {
    uint8_t kept[std::size(kKeptBda)][2];
    for (size_t i = 0; i < std::size(kKeptBda); ++i)
        std::memcpy(kept[i], &img.low[kBiosSeg * 16 + kKeptBda[i].offset], kKeptBda[i].size);
    std::memset(img.low, 0, sizeof img.low);
    for (size_t i = 0; i < std::size(kKeptBda); ++i)
        std::memcpy(&img.low[kBiosSeg * 16 + kKeptBda[i].offset], kept[i], kKeptBda[i].size);

    std::memset(img.rom, kIret, sizeof img.rom);
    img.rom[kStubSysMgr7E] = kJmpFar;
    img.rom[kStubSysMgr7F] = kJmpFar;
    for (int v = 0; v < 256; ++v)
        SetVector(img, v, kRomSeg, kRomOff + kStubIret);
    Configure(img, config);

    // The keyboard ring, empty, where an AT BIOS keeps it.
    PutW(img, bda::kKbdHead, bda::kKbdBuf);
    PutW(img, bda::kKbdTail, bda::kKbdBuf);
    PutW(img, bda::kKbdStartPtr, bda::kKbdBuf);
    PutW(img, bda::kKbdEndPtr, bda::kKbdBufEnd);

    Bda(img, bda::kVideoMode) = 3;
    Bda(img, bda::kZoom) = 0x03;
    std::memset(&img.plane, 0, sizeof img.plane);
    gfx::ResetState(img.gfx);
    ClearText(img);
    PutW(img, bda::kCursorShape, kCursorUnderline);
    KeepVideoFields(img);

    img.fixed_clock = 0;
    img.ctrl_break = 0;
    img.dos.current_drive = 2; // C:
    for (auto& cwd : img.dos.cwd)
        std::strcpy(cwd, "\\");
    for (auto& root : img.dos.root)
        root[0] = '\0';
}

} // namespace

Image& Current() {
    if (current) return *current;
    if (const char* path = std::getenv(kMachineVariable); path && *path) {
        // A program of the palmtop lives for a key or two: the heap it has
        // grown stays its own, so a block freed at the top (a folder's read
        // buffer) is not given back to the kernel only to be asked for again.
        mallopt(M_TRIM_THRESHOLD, kHeapKept);
        mallopt(M_TOP_PAD, kHeapStep);
        std::string error;
        if (Image* img = OpenFile(path, &error)) {
            if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
            current = img;
            on_palmtop = true;
            return *current;
        }
        std::fprintf(stderr, "%s\n", error.c_str());
    }
    current = PrivatePc();
    return *current;
}

bool OnPalmtop() {
    Current();
    return on_palmtop;
}

namespace {

void SayHowToStart() {
    std::fprintf(stderr,
                 "%s runs inside the palmtop: start the palmtop with the command \"palmtop\"\n",
                 program_invocation_short_name);
}

} // namespace

void HintAtExit() {
    static const bool registered = std::atexit(SayHowToStart) == 0;
    (void)registered;
}

void Use(Image* image) {
    current = image;
    on_palmtop = image != nullptr;
}

void Configure(Image& img, const Config& config) {
    img.model = config.model;
    img.has_graphics = config.graphics;
    img.has_sysmgr = config.sysmgr;
    if (config.sysmgr) {
        SetVector(img, 0x7E, kRomSeg, kRomOff + kStubSysMgr7E);
        SetVector(img, 0x7F, kRomSeg, kRomOff + kStubSysMgr7F);
    } else {
        SetVector(img, 0x7E, 0, 0);
        SetVector(img, 0x7F, kRomSeg, kRomOff + kStubIret);
    }
}

void Fresh(Image& img, const Config& config) {
    std::memset(&img, 0, sizeof img);
    std::memcpy(img.magic, kMagic, sizeof kMagic);
    img.version = kVersion;
    img.size = sizeof(Image);

    // A 200LX in use: alkaline cells near 4 V and a backup cell near 3 V, on
    // batteries, five minutes to power off.
    Bda(img, bda::kKeyMode) = 0;
    Bda(img, bda::kMainBattery) = 89;   // 4.00 V
    Bda(img, bda::kBackupBattery) = 52; // 3.00 V
    Bda(img, bda::kPower) = hw::kPowerNoAdapter;
    Bda(img, bda::kLightSleep) = 0;
    PutW(img, bda::kTimeOut1, 300 * 1000 / 55 + 1);
    PutW(img, bda::kTimeOut2, 300 * 1000 / 55 + 1);

    img.ctl_regs[reg::kVolume] = hw::kVolumeMedium << hw::kVolumeShift;
    img.serial_ir = 0;
    img.serial_on = 1;
    img.ctl_regs[reg::kSerial] = hw::kSerialWire; // powered, on the wire

    img.clip.writing = -1;
    StartUp(img, config);
    InitLock(img);
}

void Boot(Image& img) {
    InitLock(img);
    img.key_seq = img.want_seq = 0;
    std::memset(img.key_waiters, 0, sizeof img.key_waiters);
    img.clip.open_by = 0;
    img.clip.writing = -1;
}

void PowerOn(Image& img, const Config& config) {
    Boot(img);
    StartUp(img, config);
}

Image* CreateAnonymous(const Config& config) {
    void* p =
        mmap(nullptr, sizeof(Image), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    auto* img = static_cast<Image*>(p);
    Fresh(*img, config);
    return img;
}

void DestroyAnonymous(Image* image) {
    if (current == image) Use(nullptr);
    munmap(image, sizeof(Image));
}

bool CreateFile(const std::string& path, const Config& config, std::string* error) {
    // Written beside the target and renamed over it, so a run killed while
    // writing leaves either no image or a whole one.
    std::string tmp = path + ".new";
    int fd = open(tmp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
    struct stat st;
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(fd);
        Refuse(tmp, "not a regular file", error);
        return false;
    }
    if (fd < 0) {
        Refuse(path, std::strerror(errno), error);
        return false;
    }
    Image* img = CreateAnonymous(config);
    bool ok = img != nullptr;
    const char* bytes = reinterpret_cast<const char*>(img);
    for (size_t done = 0; ok && done < sizeof(Image);) {
        ssize_t n = write(fd, bytes + done, sizeof(Image) - done);
        if (n <= 0)
            ok = false;
        else
            done += static_cast<size_t>(n);
    }
    int saved = errno;
    if (img) DestroyAnonymous(img);
    ok = ok && fsync(fd) == 0;
    close(fd);
    if (!ok || rename(tmp.c_str(), path.c_str()) != 0) {
        unlink(tmp.c_str());
        Refuse(path, std::strerror(ok ? errno : saved), error);
        return false;
    }
    return true;
}

Image* OpenFile(const std::string& path, std::string* error) {
    if (error) error->clear();
    // Without blocking: a FIFO or a device in its place would hold the
    // open until someone else came along.
    int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Refuse(path, std::strerror(errno), error);
    struct Head {
        char magic[8];
        uint32_t version, size;
    } head{};
    static_assert(offsetof(Image, model) == sizeof(Head));
    struct stat st;
    const char* why = nullptr;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        why = "not a regular file";
    else if (pread(fd, &head, sizeof head, 0) != sizeof head ||
             std::memcmp(head.magic, kMagic, sizeof kMagic) != 0)
        why = "not a machine image";
    else if (head.version != kVersion || head.size != sizeof(Image))
        // The settings it holds are lost with it, so the user decides.
        why = "machine image of another version (remove it to get a fresh one)";
    else if (static_cast<size_t>(st.st_size) < sizeof(Image))
        why = "machine image cut short";
    void* p =
        why ? MAP_FAILED : mmap(nullptr, sizeof(Image), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (!why && p == MAP_FAILED) why = std::strerror(errno);
    close(fd);
    if (why) return Refuse(path, why, error);
    auto* img = static_cast<Image*>(p);
    EndOnLostImage(img, path);
    if (const std::string repaired = Repair(*img); !repaired.empty() && error)
        *error = "palmtop: " + path + ": impossible values put back to start-up ones: " + repaired;
    return img;
}

void CloseFile(Image* image) {
    if (current == image) Use(nullptr);
    if (mapped.start == reinterpret_cast<const char*>(image)) mapped.start = nullptr;
    munmap(image, sizeof(Image));
}

void SyncFile(Image* image) {
    msync(image, sizeof(Image), MS_SYNC);
}

std::time_t Now(const Image& image) {
    return image.fixed_clock ? static_cast<std::time_t>(image.fixed_clock)
                             : std::time(nullptr) + static_cast<std::time_t>(image.clock_offset);
}

} // namespace machine
