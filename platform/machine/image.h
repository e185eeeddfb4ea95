// The machine image: one fixed-layout record holding what the palmtop keeps
// in RAM and hardware. It is a file mapped shared by every process of one
// palmtop (runner, window, interpreter, each DOS program), found through
// PALMTOP_MACHINE. Field order is the file format; bump kVersion on change.
#pragma once

#include "platform/gfx/plane.h"
#include "platform/machine/hardware.h"

#include <pthread.h>

#include <cstdint>
#include <ctime>
#include <string>

namespace machine {

inline constexpr char kMagic[8] = {'P', 'A', 'L', 'M', 'T', 'O', 'P', '\x1a'};
inline constexpr uint32_t kVersion = 4;

enum class Model : uint16_t { None = 0, Hp95 = 95, Hp100 = 100, Hp200 = 200 };

struct Config {
    Model model = Model::Hp200;
    bool graphics = true; // the int 5Fh graphics services answer
    bool sysmgr = true;   // the System Manager's vectors 7Eh/7Fh are installed
};

// Real-mode addresses a program may peek and poke.
inline constexpr uint32_t kLowMemSize = 0x500; // vector table and BIOS data area
inline constexpr uint16_t kBiosSeg = hw::kBiosSeg;
inline constexpr uint16_t kChargeTimerSeg = hw::kChargeTimerSeg;
inline constexpr uint16_t kChargeTimerOff = hw::kChargeTimerOff;
inline constexpr uint16_t kRomSeg = 0xF000; // interrupt handler entries
inline constexpr uint16_t kRomOff = 0xFF00;
inline constexpr uint32_t kRomSize = 0x100;
// Conventional memory ends below the charge timer: 638 KiB, as int 12h says.
inline constexpr uint16_t kConventionalTop = 0x9F80;

// BIOS data area offsets (segment 0040h).
namespace bda {
inline constexpr uint16_t kEquipment = 0x10;   // word: what int 11h answers
inline constexpr uint16_t kShiftFlags = 0x17;  // Shift, Ctrl, Alt and the lock keys
inline constexpr uint16_t kShiftFlags2 = 0x18; // left Ctrl and Alt, keys held down
inline constexpr uint16_t kKbdHead = 0x1A;
inline constexpr uint16_t kKbdTail = 0x1C;
inline constexpr uint16_t kKbdBuf = 0x1E; // 16 words; one is always free
inline constexpr uint16_t kKbdBufEnd = 0x3E;
using hw::bda::kVideoMode;
// The video fields a PC BIOS keeps beside the mode (int 10h AH=00h).
inline constexpr uint16_t kColumns = 0x4A;     // word
inline constexpr uint16_t kPageSize = 0x4C;    // word: bytes of one page
inline constexpr uint16_t kPageOffset = 0x4E;  // word: the active page in screen memory
inline constexpr uint16_t kCursorPos = 0x50;   // 8 words, column low and row high
inline constexpr uint16_t kCursorShape = 0x60; // word: end line low, start line high
inline constexpr uint16_t kActivePage = 0x62;
inline constexpr uint16_t kCrtcBase = 0x63;    // word: 3D4h colour, 3B4h mono
inline constexpr uint16_t kModeControl = 0x65; // port 3D8h's value
inline constexpr uint16_t kPalette = 0x66;     // port 3D9h's value
inline constexpr uint16_t kTickCount = 0x6C;   // dword: timer ticks since midnight
inline constexpr uint16_t kMidnight = 0x70;    // set when the count passed midnight
inline constexpr uint16_t kBreakFlag = 0x71;   // bit 7 set by Ctrl+Break
inline constexpr uint16_t kKbdStartPtr = 0x80;
inline constexpr uint16_t kKbdEndPtr = 0x82;
inline constexpr uint16_t kRowsLess1 = 0x84;
inline constexpr uint16_t kCharHeight = 0x85; // word: scan lines of a character
using hw::bda::kKeyMode;
inline constexpr uint16_t kKbdFlags3 = 0x96; // bits 2-3: right Ctrl and right Alt down
using hw::bda::kBackupBattery;
using hw::bda::kIndicators;
using hw::bda::kLightSleep;
using hw::bda::kMainBattery;
using hw::bda::kPower;
using hw::bda::kTimeOut1;
using hw::bda::kTimeOut2;
using hw::bda::kZoom;
// In the inter-application area: the program that takes power-off notices
// (a pid, 4 bytes) and its answer to the last one: this BIOS's own.
inline constexpr uint16_t kNoticeTaker = 0xF0;
inline constexpr uint16_t kNoticeAnswer = 0xF4;

// Whether a keyboard ring pointer (head or tail) points at a word of the ring.
constexpr bool InKbdRing(uint16_t p) {
    return p >= kKbdBuf && p < kKbdBufEnd && (p - kKbdBuf) % 2 == 0;
}
} // namespace bda

// System controller registers behind ports 22h/23h.
namespace reg = hw::reg;

inline constexpr int kTextCols = 80;
inline constexpr int kTextRows = 25;

// The console as DOS shows it: character in the low byte, attribute high.
struct TextScreen {
    uint16_t cells[kTextRows][kTextCols];
    uint8_t row, col;
};

// The System Manager clipboard: one content with up to kReps named
// representations, each a run of bytes in data.
struct Clipboard {
    static constexpr int kReps = 8;
    static constexpr uint32_t kData = 32768;
    struct Rep {
        char name[16];
        uint32_t offset, length;
    };
    int32_t open_by; // pid that has it open, 0 when closed
    char owner[16];
    uint16_t count;
    int16_t writing; // representation being written, -1 when none
    Rep reps[kReps];
    uint32_t used;
    uint32_t serial; // bumped for every new content, so a bridge can notice
    uint8_t data[kData];
};

inline constexpr int kDrives = 26;
inline constexpr int kDosPathMax = 68; // a DOS directory path with its terminator
inline constexpr int kHostPathMax = 1024;

// DOS's own state is the machine's: a program's change of drive or
// directory outlasts it, as in DOS.
struct DosState {
    uint8_t current_drive;            // 0 = A:
    char cwd[kDrives][kDosPathMax];   // "\" or "\DIR\SUB", upper case
    char root[kDrives][kHostPathMax]; // host folder of each drive, "" if none
};

inline constexpr int kKeyWaiters = 8;

struct Image {
    char magic[8];
    uint32_t version;
    uint32_t size;

    Model model;
    uint8_t has_graphics;
    uint8_t has_sysmgr;
    int64_t fixed_clock;  // seconds since the epoch that programs see; 0: host time
    int64_t clock_offset; // seconds DATE and TIME moved the host time by

    pthread_mutex_t lock;             // "interrupts disabled"; made anew at every boot
    uint32_t key_seq;                 // futex word: bumped when a key is stored
    uint32_t want_seq;                // futex word: bumped when a reader starts to wait
    int32_t key_waiters[kKeyWaiters]; // pids blocked in a keyboard read

    uint8_t low[kLowMemSize]; // 0000:0000 vector table, 0040:0000 BIOS data
    uint8_t rom[kRomSize];    // F000:FF00 interrupt handler entries
    uint32_t charge_timer;    // 9000:F848

    uint8_t ctl_regs[256];
    uint8_t ctl_index; // last selection written to port 22h
    uint8_t serial_ir; // the connection choice outlasts power off
    uint8_t serial_on;

    gfx::Plane plane;
    gfx::State gfx;
    TextScreen text;
    Clipboard clip;
    DosState dos;
    uint32_t beeps; // bumped by every BEL the console is given: the window sounds each
    // Ctrl+Break's call of int 1Bh, not yet taken: by the handler of a DOS
    // program that hooked it, else it is DOS's break flag, which DOS's
    // next check for a break takes (dos::CheckBreak).
    uint32_t ctrl_break;
};

static_assert(std::is_standard_layout_v<Image>);

// The host variable that names the image file to every program of a run.
inline constexpr const char kMachineVariable[] = "PALMTOP_MACHINE";
// The image this process runs on: the file PALMTOP_MACHINE names, or, when
// there is none, a private image of a PC that is no palmtop.
Image& Current();
// Whether Current() is a real palmtop image (shared with other programs).
bool OnPalmtop();
// Points Current() at another image (tests, the runner).
void Use(Image* image);
// A program of the palmtop started from a host shell, found on a PC by
// machine identification: when it ends, after its own message, one line on
// standard error names the command that starts the palmtop. Once a process.
void HintAtExit();

// Writes the values of a running 200LX into the image.
void Fresh(Image& image, const Config& config);
// Applies a configuration (model, services present) to an existing image.
void Configure(Image& image, const Config& config);
// Starts a new run of the palmtop: the lock is made anew and nobody waits.
void Boot(Image& image);
// Switches the palmtop on: Boot, then everything a palmtop holds only while
// it runs gets its start-up values (vector table, keyboard ring, display
// type and zoom, text screen and graphics state, current drive C: and every
// current folder at the root). What outlasts a restart stays: the settings
// of serial port, batteries, charging, volume, keys, time-outs and light
// sleep, and the clipboard.
void PowerOn(Image& image, const Config& config);

// An in-memory image shared with forked children, for tests.
Image* CreateAnonymous(const Config& config);
void DestroyAnonymous(Image* image);

// Creates a fresh image file; the file appears complete or not at all.
bool CreateFile(const std::string& path, const Config& config, std::string* error);
// Maps an existing image file; a file that is no image (or no regular
// file: it is opened without blocking) is refused (null, *error says why)
// and left untouched. Should the file be cut short while it is mapped, the
// process ends at its next touch of it with a message naming it, status 2. In an image whose header
// is right, values no machine could hold (an unknown model or video mode, a keyboard ring pointer
// outside the ring, a drive folder without its end) are put back to start-up ones before anything
// runs on them, and *error names them.
Image* OpenFile(const std::string& path, std::string* error);
// Changes reach the file through the page cache: the next run sees them
// at once, and the kernel writes them out in its own time (the palmtop's
// memory, not a document, so no run waits for the disk).
void CloseFile(Image* image);
// Writes the image's changes out to its file and waits for the disk: the
// palmtop switched off.
void SyncFile(Image* image);

// The BIOS data area's video fields (equipment, columns, page size and
// offset, cursor shape, CRTC base, mode and palette registers, rows and
// character height) for the video mode and zoom the image holds, as int 10h
// AH=00h leaves them; a new zoom changes them too.
void KeepVideoFields(Image& image);
// The byte of low memory (vector table and BIOS data area) a program
// reads and writes at `linear`: page 0's cursor position (0040:0050) is
// the text screen's cursor.
uint8_t* LowByte(Image& image, uint32_t linear);

// The time programs see.
std::time_t Now(const Image& image);

} // namespace machine
