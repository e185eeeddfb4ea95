// The BIOS of the virtual palmtop: interrupts 10h, 15h, 16h and 5Fh, the
// controller ports, far memory and the System Manager's clipboard, all as
// plain functions over the machine image.
#include "platform/machine/console.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/lock.h"
#include "platform/machine/pc.h"
#include "platform/machine/power.h"
#include "platform/machine/sysmgr.h"
#include "platform/machine/text_mode.h"
#include "platform/machine/timer.h"

#include "platform/gfx/service.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>

namespace pc {
namespace {

using machine::Image;
namespace bda = machine::bda;
namespace reg = machine::reg;

constexpr uint32_t kBdaLinear = machine::kBiosSeg * 16;
constexpr uint32_t kTimerLinear = machine::kChargeTimerSeg * 16 + machine::kChargeTimerOff;
constexpr uint32_t kRomLinear = machine::kRomSeg * 16 + machine::kRomOff;

constexpr uint16_t kPortCounter0 = 0x40;
constexpr uint16_t kPortTimerControl = 0x43;

constexpr uint8_t kVideoNoClear = 0x80;

uint8_t& Bda(Image& img, uint16_t off) {
    return img.low[kBdaLinear + off];
}

void SetBit(uint8_t& byte, uint8_t bit, bool on) {
    byte = on ? byte | bit : byte & ~bit;
}

// Register 51h shows where the serial port is connected, but only while it
// is powered; the choice itself outlasts power off.
void UpdateSerial(Image& img) {
    uint8_t& r = img.ctl_regs[reg::kSerial];
    SetBit(r, hw::kSerialInfrared, img.serial_on && img.serial_ir);
    SetBit(r, hw::kSerialWire, img.serial_on && !img.serial_ir);
}

uint16_t GetW(Image& img, uint16_t off) {
    return static_cast<uint16_t>(Bda(img, off) | Bda(img, off + 1) << 8);
}

void PutW(Image& img, uint16_t off, uint16_t v) {
    Bda(img, off) = Lo(v);
    Bda(img, off + 1) = Hi(v);
}

void SetVideoMode(Image& img, uint8_t al) {
    uint8_t mode = al & ~kVideoNoClear;
    if (!machine::KnownVideoMode(mode)) return;
    Bda(img, bda::kVideoMode) = mode;
    PutW(img, bda::kCursorShape, machine::kCursorUnderline);
    // Modes 0 and 1 have 40 columns, 2 and 3 have 80, as on a PC: between
    // the two zooms of 25 lines the mode chooses. The zooms of 18 and 16
    // lines are the user's choice and stay.
    if (mode <= machine::kVideoCga) {
        uint8_t& zoom = Bda(img, bda::kZoom);
        constexpr uint8_t kZoom40 = 0x80; // 40 x 25: the 80 x 25 code with bit 7
        const uint8_t zoom80 = zoom & ~kZoom40;
        if (zoom80 == machine::kVideoBlackWhite || zoom80 == machine::kVideoCga) {
            // Modes 0 and 2 are black and white, 1 and 3 colour.
            const uint8_t look = (mode & 1) ? machine::kVideoCga : machine::kVideoBlackWhite;
            zoom = mode < machine::kVideoBlackWhite ? look | kZoom40 : look;
        }
    }
    if (machine::GraphicsMode(mode)) {
        // In every graphics mode the 16,000 bytes at B800h are the plane:
        // mode 6 a bit a pixel, modes 4 and 5 two bits.
        std::memset(&img.plane, 0, sizeof img.plane);
        gfx::ResetState(img.gfx);
        img.text.row = img.text.col = 0;
    } else if (!(al & kVideoNoClear)) {
        machine::ClearText(img);
    }
    machine::KeepVideoFields(img);
}

// A pixel of the graphics modes: int 10h AH=0Ch writes (AL bit 7 set: XOR
// with what is there), AH=0Dh reads. Mode 6 has a bit a pixel, modes 4 and
// 5 two, the leftmost in the top bits, rows alternating between the banks.
uint8_t* PixelByte(Image& img, uint16_t x, uint16_t y, int* shift, uint8_t* mask) {
    const uint8_t mode = Bda(img, bda::kVideoMode);
    if (!machine::GraphicsMode(mode) || y >= gfx::kHeight) return nullptr;
    const int bits = machine::FourColourMode(mode) ? 2 : 1;
    if (x >= gfx::kWidth / bits) return nullptr;
    const int per_byte = 8 / bits;
    *shift = (per_byte - 1 - x % per_byte) * bits;
    *mask = static_cast<uint8_t>(((1 << bits) - 1) << *shift);
    return &img.plane.rows[y][x / per_byte];
}

void WritePixel(Image& img, const Regs& r) {
    int shift;
    uint8_t mask;
    uint8_t* p = PixelByte(img, r.cx, r.dx, &shift, &mask);
    if (!p) return;
    const auto bits = static_cast<uint8_t>((Lo(r.ax) << shift) & mask);
    *p = (Lo(r.ax) & 0x80) ? *p ^ bits : static_cast<uint8_t>((*p & ~mask) | bits);
}

void ReadPixel(Image& img, Regs& r) {
    int shift;
    uint8_t mask;
    const uint8_t* p = PixelByte(img, r.cx, r.dx, &shift, &mask);
    r.ax = Word(Hi(r.ax), p ? static_cast<uint8_t>((*p & mask) >> shift) : 0);
}

// CGA's colour select register (3D9h) as int 10h AH=0Bh sets it: BH=0 the
// background (bits 0-4), BH=1 the palette (bit 5). The palmtop's greys do
// not follow it; programs reading 0040:0066 see what they set.
void SetPalette(Image& img, const Regs& r) {
    uint8_t& reg = Bda(img, bda::kPalette);
    if (Hi(r.bx) == 0) reg = static_cast<uint8_t>((reg & 0xE0) | (Lo(r.bx) & 0x1F));
    if (Hi(r.bx) == 1) SetBit(reg, 0x20, Lo(r.bx) & 1);
}

// The 80 x 25 cells the machine keeps hold every text mode.
constexpr bool ModesFitTheCells() {
    for (const machine::TextMode& m : machine::kTextModes)
        if (m.rows > machine::kTextRows || m.cols > machine::kTextCols) return false;
    return true;
}
static_assert(ModesFitTheCells());

// The text screen's window of the current mode: rows and columns DOS
// programs get.
machine::TextMode Screen(Image& img) {
    return machine::TextModeFor(Bda(img, bda::kZoom));
}

// Scrolls the window from (top, left) to (bottom, right) up (or down) by
// `lines`, filling with blanks of `attr`; 0 lines blanks the window.
void Scroll(Image& img, const Regs& r, bool up) {
    const machine::TextMode m = Screen(img);
    const int top = Hi(r.cx), left = Lo(r.cx);
    const int bottom = std::min<int>(Hi(r.dx), m.rows - 1),
              right = std::min<int>(Lo(r.dx), m.cols - 1);
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    const int lines = Lo(r.ax) == 0 || Lo(r.ax) > height ? height : Lo(r.ax);
    const uint16_t blank = static_cast<uint16_t>(Hi(r.bx) << 8 | ' ');
    machine::Locked hold(img);
    auto& cells = img.text.cells;
    for (int i = 0; i < height; ++i) {
        const int row = up ? top + i : bottom - i;
        const int from = up ? row + lines : row - lines;
        for (int col = left; col <= right; ++col)
            cells[row][col] = i + lines < height ? cells[from][col] : blank;
    }
}

// Puts `count` cells from the cursor on, character and attribute (or the
// character alone), wrapping at the line's end; the cursor stays.
void PutCells(Image& img, uint8_t ch, int attr, unsigned count) {
    const machine::TextMode m = Screen(img);
    machine::Locked hold(img);
    unsigned at = std::min<unsigned>(img.text.row, m.rows - 1) * m.cols +
                  std::min<unsigned>(img.text.col, m.cols - 1);
    for (unsigned i = 0; i < count && at < unsigned{m.rows} * m.cols; ++i, ++at) {
        uint16_t& cell = img.text.cells[at / m.cols][at % m.cols];
        cell = static_cast<uint16_t>((attr < 0 ? cell & 0xFF00 : attr << 8) | ch);
    }
}

void WriteString(Image& img, Regs& r) {
    const machine::TextMode m = Screen(img);
    const auto* text = static_cast<const uint8_t*>(r.esdi);
    if (!text) return;
    const bool attrs = Lo(r.ax) & 2, move = Lo(r.ax) & 1;
    const uint8_t row = img.text.row, col = img.text.col;
    img.text.row = std::min<uint8_t>(Hi(r.dx), m.rows - 1);
    img.text.col = std::min<uint8_t>(Lo(r.dx), m.cols - 1);
    machine::Console console(img);
    for (unsigned i = 0; i < r.cx; ++i) {
        const uint8_t ch = text[attrs ? 2 * i : i];
        const uint8_t attr = attrs ? text[2 * i + 1] : Lo(r.bx);
        // Every code but the teletype's four controls is a character with
        // the string's attribute, 01h-06h and the like included.
        if (!machine::Console::TeletypeControl(ch)) PutCells(img, ch, attr, 1);
        console.Teletype(ch);
    }
    if (!move) img.text.row = row, img.text.col = col;
}

void Int10(Image& img, Regs& r) {
    const machine::TextMode m = Screen(img);
    switch (Hi(r.ax)) {
    case 0x00: SetVideoMode(img, Lo(r.ax)); break;
    case 0x01: PutW(img, bda::kCursorShape, r.cx); break; // kept; the screen shows none
    case 0x02:
        img.text.row = std::min<uint8_t>(Hi(r.dx), m.rows - 1);
        img.text.col = std::min<uint8_t>(Lo(r.dx), m.cols - 1);
        break;
    case 0x03:
        r.dx = Word(img.text.row, img.text.col);
        r.cx = GetW(img, bda::kCursorShape);
        break;
    case 0x05: break; // one display page only
    case 0x06:
    case 0x07: Scroll(img, r, Hi(r.ax) == 0x06); break;
    case 0x08: {
        machine::Locked hold(img);
        r.ax = img.text.cells[std::min<uint8_t>(img.text.row, m.rows - 1)]
                             [std::min<uint8_t>(img.text.col, m.cols - 1)];
        break;
    }
    case 0x09: PutCells(img, Lo(r.ax), Lo(r.bx), r.cx); break;
    case 0x0A: PutCells(img, Lo(r.ax), -1, r.cx); break;
    case 0x0B: SetPalette(img, r); break;
    case 0x0C: WritePixel(img, r); break;
    case 0x0D: ReadPixel(img, r); break;
    case 0x0E: machine::Console(img).Teletype(Lo(r.ax)); break;
    case 0x0F:
        r.ax = Word(Lo(GetW(img, bda::kColumns)), Bda(img, bda::kVideoMode));
        r.bx = Word(Bda(img, bda::kActivePage), Lo(r.bx));
        break;
    case 0x13: WriteString(img, r); break;
    case 0xD0:
        Bda(img, bda::kZoom) = Lo(r.ax);
        machine::KeepVideoFields(img);
        break;
    default: break;
    }
}

uint8_t Bcd(int v) {
    return static_cast<uint8_t>((v / 10) << 4 | v % 10);
}

const machine::TimerSource* timer_source = nullptr;

int64_t TimerNs() {
    if (timer_source) return timer_source->TimerNs();
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1'000'000'000LL + ts.tv_nsec;
}

// Counter 0 as the BIOS programs it: from 65,536 down to 1 and again, one
// count every 1/1,193,182 s. Port 43h's latch command (00h) holds a value
// for the next two reads; reads give the low byte, then the high one.
struct Counter0 {
    uint16_t latched;
    bool held, high_next;
} counter0;

uint16_t CounterNow() {
    const auto ns = static_cast<uint64_t>(TimerNs());
    const uint64_t counts = ns / 1'000'000'000 * machine::kTimerHz +
                            ns % 1'000'000'000 * machine::kTimerHz / 1'000'000'000;
    return static_cast<uint16_t>(0x10000 - counts % 0x10000);
}

uint8_t ReadCounter0() {
    const uint16_t value = counter0.held ? counter0.latched : CounterNow();
    const bool high = counter0.high_next;
    counter0.high_next = !high;
    if (high) counter0.held = false;
    return high ? Hi(value) : Lo(value);
}

void TimerControl(uint8_t value) {
    constexpr uint8_t kCounterBits = 0xC0, kAccessBits = 0x30;
    if (value & kCounterBits) return; // counters 1 and 2: the refresh and the speaker
    if ((value & kAccessBits) == 0) {
        if (!counter0.held) counter0.latched = CounterNow(), counter0.held = true;
        return;
    }
    counter0.held = false; // counter 0 programmed anew: its reads start low again
    counter0.high_next = false;
}

uint32_t GetCount(Image& img) {
    return GetW(img, bda::kTickCount) | static_cast<uint32_t>(GetW(img, bda::kTickCount + 2)) << 16;
}

void PutCount(Image& img, uint32_t count) {
    PutW(img, bda::kTickCount, static_cast<uint16_t>(count));
    PutW(img, bda::kTickCount + 2, static_cast<uint16_t>(count >> 16));
}

// The real-time clock from the machine's time; the tick count from
// 0040:006C, which the timer of a DOS program moves on, or else the time of
// day to the tick.
void Int1A(Image& img, Regs& r) {
    const std::time_t now = machine::Now(img);
    std::tm tm{};
    localtime_r(&now, &tm);
    switch (Hi(r.ax)) {
    case 0x00: {
        if (!timer_source) {
            const uint32_t seconds = tm.tm_hour * 3600u + tm.tm_min * 60u + tm.tm_sec;
            int64_t ns = 0;
            if (!img.fixed_clock) {
                timespec ts;
                clock_gettime(CLOCK_REALTIME, &ts);
                ns = ts.tv_nsec;
            }
            PutCount(img,
                     static_cast<uint32_t>((seconds * 1'000'000'000LL + ns) / machine::kTickNs));
        }
        const uint32_t count = GetCount(img);
        r.cx = static_cast<uint16_t>(count >> 16);
        r.dx = static_cast<uint16_t>(count);
        // Whether midnight passed since the last read; the read clears it.
        r.ax = Word(Hi(r.ax), Bda(img, bda::kMidnight));
        Bda(img, bda::kMidnight) = 0;
        break;
    }
    case 0x01:
        PutCount(img, static_cast<uint32_t>(r.cx) << 16 | r.dx);
        Bda(img, bda::kMidnight) = 0;
        break;
    case 0x02:
        r.cx = Word(Bcd(tm.tm_hour), Bcd(tm.tm_min));
        r.dx = Word(Bcd(tm.tm_sec), 0);
        r.flags &= ~kFlagCarry;
        break;
    case 0x04:
        r.cx = Word(Bcd((tm.tm_year + 1900) / 100), Bcd(tm.tm_year % 100));
        r.dx = Word(Bcd(tm.tm_mon + 1), Bcd(tm.tm_mday));
        r.flags &= ~kFlagCarry;
        break;
    default: break;
    }
}

void Identify(const Image& img, Regs& r) {
    switch (img.model) {
    case machine::Model::Hp200:
        r.bx = hw::kHpSignature;
        r.cx = hw::kIdLx;
        r.dx = Word(1, Lo(r.dx));
        break;
    case machine::Model::Hp100:
        r.bx = hw::kHpSignature;
        r.cx = hw::kIdLx;
        r.dx = Word(0, Lo(r.dx));
        break;
    case machine::Model::Hp95:
        r.bx = hw::kHpSignature;
        r.cx = hw::kId95;
        break;
    case machine::Model::None: break;
    }
}

// Power-off notices for the program that asks for them (machine/power.h).
void PowerNotices(Image& img, const Regs& r) {
    if (Lo(r.ax) <= 1) machine::TakeNotices(img, Lo(r.ax) == 1 ? getpid() : 0);
    if (Lo(r.ax) == 2 && (Lo(r.bx) == 1 || Lo(r.bx) == 2))
        machine::Answer(img, static_cast<machine::PowerAnswer>(Lo(r.bx)));
}

void Int15(Image& img, Regs& r) {
    if (r.ax == hw::kSvcIdentify) {
        // Asked outside any palmtop, by a program typed in a host shell.
        if (!machine::OnPalmtop()) machine::HintAtExit();
        return Identify(img, r);
    }
    if (img.model == machine::Model::None) return; // a PC's BIOS knows none of these
    uint8_t al = Lo(r.ax);
    switch (Hi(r.ax)) {
    case hw::kSvcVolume:
        if (al <= 3)
            img.ctl_regs[reg::kVolume] =
                (img.ctl_regs[reg::kVolume] & ~hw::kVolumeBits) | al << hw::kVolumeShift;
        break;
    case hw::kSvcSerialConnect:
        if (al <= 1) img.serial_ir = al, UpdateSerial(img);
        break;
    case hw::kSvcSerialPower:
        if (al <= 1) img.serial_on = al, UpdateSerial(img);
        break;
    case hw::kSvcPowerGroup:
        if (r.ax == hw::kSvcBatteryType && r.bx <= 1)
            SetBit(Bda(img, bda::kPower), hw::kPowerNiCad, r.bx == 1);
        if (r.ax == hw::kSvcCharging && r.bx <= 1)
            SetBit(Bda(img, bda::kPower), hw::kPowerChargeEnabled, r.bx == 1);
        break;
    case hw::kSvcPowerNotices: PowerNotices(img, r); break;
    default: break;
    }
}

// A program outside any palmtop reads the PC's keyboard: the terminal.
uint16_t ReadTerminalKey() {
    int c = std::getchar();
    if (c == EOF) return 0x011B;
    if (c == '\n' || c == '\r') return 0x1C0D;
    return static_cast<uint16_t>(c & 0xFF);
}

void Int16(Image& img, Regs& r) {
    const bool shared = machine::OnPalmtop();
    uint16_t code = 0;
    // DOS writes to the console at once; here stdout may be a pipe, so what a
    // program printed is flushed before it asks for a key.
    std::fflush(nullptr);
    switch (Hi(r.ax)) {
    case 0x00:
    case 0x10: r.ax = shared ? machine::WaitKey(img) : ReadTerminalKey(); break;
    case 0x01:
    case 0x11:
        if (shared && machine::PeekKey(img, &code)) {
            r.ax = code;
            r.flags &= ~kFlagZero;
        } else {
            r.flags |= kFlagZero;
        }
        break;
    case 0x02: r.ax = Word(Hi(r.ax), Bda(img, bda::kShiftFlags)); break;
    case 0x12: {
        // The extended state: left Ctrl and Alt (0040:0018 bits 0-1), right
        // ones (0040:0096 bits 2-3), the lock keys held (bits 4-6), SysReq.
        const uint8_t held = Bda(img, bda::kShiftFlags2);
        const auto ah = static_cast<uint8_t>((held & 0x73) | (held & 0x04) << 5 |
                                             (Bda(img, bda::kKbdFlags3) & 0x0C));
        r.ax = Word(ah, Bda(img, bda::kShiftFlags));
        break;
    }
    case 0x05: r.ax = Word(Hi(r.ax), machine::PushKey(img, r.cx) ? 0 : 1); break;
    default: break;
    }
}

void Int5F(Image& img, Regs& r) {
    if (!img.has_graphics) return;
    if (Hi(r.ax) == 0x00) return SetVideoMode(img, Lo(r.ax));
    gfx::Service(img.plane, img.gfx, r);
}

uint8_t* FarByte(Image& img, uint16_t seg, uint16_t off) {
    uint32_t linear = (static_cast<uint32_t>(seg) * 16 + off) & 0xFFFFF;
    if (linear < machine::kLowMemSize) return machine::LowByte(img, linear);
    if (linear >= kTimerLinear && linear < kTimerLinear + 4)
        return reinterpret_cast<uint8_t*>(&img.charge_timer) + (linear - kTimerLinear);
    if (linear >= kRomLinear && linear < kRomLinear + machine::kRomSize)
        return &img.rom[linear - kRomLinear];
    return nullptr;
}

// The System Manager clipboard. A content is begun under an owner's name and
// holds named representations; only the process that opened it may change it.
namespace clip {

using sysmgr::kFail;
using sysmgr::kOk;

void CopyName(char (&to)[16], uintptr_t from) {
    std::strncpy(to, reinterpret_cast<const char*>(from), sizeof to - 1);
    to[sizeof to - 1] = '\0';
}

uint16_t Service(Image& img, uint16_t service, const uintptr_t* a, size_t n) {
    machine::Clipboard& c = img.clip;
    const int32_t self = getpid();
    machine::Locked hold(img);
    if (service == sysmgr::kClipOpen) {
        if (c.open_by && c.open_by != self && machine::ProcessAlive(c.open_by)) return kFail;
        c.open_by = self;
        return kOk;
    }
    if (c.open_by != self) return kFail;
    switch (service) {
    case sysmgr::kClipClose:
        c.open_by = 0;
        c.writing = -1;
        return kOk;
    case sysmgr::kClipNew:
        if (n < 1) return kFail;
        CopyName(c.owner, a[0]);
        c.count = 0;
        c.used = 0;
        c.writing = -1;
        ++c.serial;
        return kOk;
    case sysmgr::kClipBeginRep:
        if (n < 1 || c.count == machine::Clipboard::kReps) return kFail;
        CopyName(c.reps[c.count].name, a[0]);
        c.reps[c.count].offset = c.used;
        c.reps[c.count].length = 0;
        c.writing = static_cast<int16_t>(c.count++);
        return kOk;
    case sysmgr::kClipEndRep: c.writing = -1; return kOk;
    case sysmgr::kClipFindRep:
        if (n < 3) return kFail;
        for (uint16_t i = 0; i < c.count; ++i)
            if (std::strncmp(c.reps[i].name, reinterpret_cast<const char*>(a[0]),
                             sizeof c.reps[i].name) == 0) {
                *reinterpret_cast<uint16_t*>(a[1]) = i;
                *reinterpret_cast<uint16_t*>(a[2]) = static_cast<uint16_t>(c.reps[i].length);
                return kOk;
            }
        return kFail;
    case sysmgr::kClipWrite: {
        if (n < 2 || c.writing < 0) return kFail;
        uint32_t len = static_cast<uint16_t>(a[1]);
        bool fits = len <= machine::Clipboard::kData - c.used;
        if (!fits) len = machine::Clipboard::kData - c.used;
        std::memcpy(&c.data[c.used], reinterpret_cast<const void*>(a[0]), len);
        c.used += len;
        c.reps[c.writing].length += len;
        return fits ? kOk : kFail;
    }
    case sysmgr::kClipRead: {
        if (n < 4) return kFail;
        auto index = static_cast<uint16_t>(a[0]);
        auto offset = static_cast<uint16_t>(a[1]);
        if (index >= c.count || offset > c.reps[index].length) return kFail;
        uint32_t len =
            std::min<uint32_t>(static_cast<uint16_t>(a[3]), c.reps[index].length - offset);
        std::memcpy(reinterpret_cast<void*>(a[2]), &c.data[c.reps[index].offset + offset], len);
        return kOk;
    }
    default: return kFail;
    }
}

} // namespace clip

} // namespace

void Int86(uint8_t intno, Regs& r) {
    Image& img = machine::Current();
    switch (intno) {
    case 0x10: Int10(img, r); break;
    case 0x11: r.ax = GetW(img, bda::kEquipment); break;
    case 0x12: r.ax = machine::kConventionalTop / 64; break; // KiB
    case 0x15: Int15(img, r); break;
    case 0x1A: Int1A(img, r); break;
    case 0x16: Int16(img, r); break;
    case 0x5F: Int5F(img, r); break;
    default: break;
    }
    r.cflag = r.flags & kFlagCarry;
}

uint8_t InPort(uint16_t port) {
    Image& img = machine::Current();
    if (port == kPortCounter0) return ReadCounter0();
    if (port == hw::kPortIndex) return img.ctl_index;
    if (port == hw::kPortData) return img.ctl_regs[img.ctl_index];
    return 0xFF; // nothing answers on this port
}

void OutPort(uint16_t port, uint8_t value) {
    Image& img = machine::Current();
    if (port == kPortTimerControl) TimerControl(value);
    if (port == hw::kPortIndex) img.ctl_index = value;
    if (port == hw::kPortData) img.ctl_regs[img.ctl_index] = value;
}

uint8_t PeekB(uint16_t seg, uint16_t off) {
    uint8_t* p = FarByte(machine::Current(), seg, off);
    return p ? *p : 0;
}

uint16_t PeekW(uint16_t seg, uint16_t off) {
    return static_cast<uint16_t>(PeekB(seg, off) | PeekB(seg, static_cast<uint16_t>(off + 1)) << 8);
}

void PokeB(uint16_t seg, uint16_t off, uint8_t value) {
    if (uint8_t* p = FarByte(machine::Current(), seg, off)) *p = value;
}

void PokeW(uint16_t seg, uint16_t off, uint16_t value) {
    PokeB(seg, off, Lo(value));
    PokeB(seg, static_cast<uint16_t>(off + 1), Hi(value));
}

void Disable() {
    machine::LockImage(machine::Current());
}

void Enable() {
    Image& img = machine::Current();
    machine::UnlockImage(img);
    // The program may have stored keys straight into the ring.
    machine::WakeKeyReaders(img);
}

uint16_t SysMgr(uint16_t service, std::initializer_list<uintptr_t> args) {
    Image& img = machine::Current();
    if (!img.has_sysmgr) return sysmgr::kNoService;
    if ((service & sysmgr::kGroupMask) == sysmgr::kClipGroup)
        return clip::Service(img, service, args.begin(), args.size());
    return sysmgr::kNoService;
}

} // namespace pc

namespace machine {

void UseTimer(const TimerSource* source) {
    pc::timer_source = source;
}

// What a PC BIOS sets beside each mode: CGA's mode control register (3D8h)
// and colour select register (3D9h), mode 7 MDA's.
struct ModeRegisters {
    uint8_t control, palette;
};
constexpr ModeRegisters kModeRegisters[] = {
    {0x2C, 0x30}, {0x28, 0x30}, {0x2D, 0x30}, {0x29, 0x30},
    {0x2A, 0x30}, {0x2E, 0x30}, {0x1E, 0x3F}, {0x29, 0x30},
};
static_assert(std::size(kModeRegisters) == kVideoMda + 1);

void KeepVideoFields(Image& img) {
    const uint8_t mode = img.low[kBiosSeg * 16 + bda::kVideoMode];
    // A program may write the mode byte itself, as it may any byte of the
    // BIOS data area; for a mode no BIOS sets, the fields stay as it left them.
    if (!KnownVideoMode(mode)) return;
    auto put = [&](uint16_t off, uint16_t v) {
        img.low[kBiosSeg * 16 + off] = static_cast<uint8_t>(v);
        img.low[kBiosSeg * 16 + off + 1] = static_cast<uint8_t>(v >> 8);
    };
    auto byte = [&](uint16_t off) -> uint8_t& { return img.low[kBiosSeg * 16 + off]; };
    // Text shows the zoom's columns and rows in the 200 lines of the
    // display: 8 lines a character at 25 rows, 11 at 18, 12 at 16.
    const TextMode text = TextModeFor(img.low[kBiosSeg * 16 + bda::kZoom]);
    const bool graphics = GraphicsMode(mode);
    const int cols = graphics ? (FourColourMode(mode) ? 40 : 80) : text.cols;
    const int rows = graphics ? 25 : text.rows;
    constexpr uint16_t kGraphicsPage = 0x4000, kPageRound = 0x800;
    const auto text_page =
        static_cast<uint16_t>((cols * rows * 2 + kPageRound - 1) / kPageRound * kPageRound);
    put(bda::kColumns, static_cast<uint16_t>(cols));
    put(bda::kPageSize, graphics ? kGraphicsPage : text_page);
    put(bda::kPageOffset, 0);
    byte(bda::kActivePage) = 0;
    put(bda::kCrtcBase, mode == kVideoMda ? 0x3B4 : 0x3D4);
    byte(bda::kModeControl) = kModeRegisters[mode].control;
    byte(bda::kPalette) = kModeRegisters[mode].palette;
    byte(bda::kRowsLess1) = static_cast<uint8_t>(rows - 1);
    put(bda::kCharHeight, static_cast<uint16_t>(gfx::kHeight / rows));
    // Bits 4-5 of the equipment word: the display, 80-column colour or
    // monochrome; one serial port (bits 9-11).
    constexpr uint16_t kOneSerialPort = 0x0200, kColor80 = 0x0020, kMono80 = 0x0030;
    put(bda::kEquipment, kOneSerialPort | (mode == kVideoMda ? kMono80 : kColor80));
}

uint8_t* LowByte(Image& img, uint32_t linear) {
    assert(linear < kLowMemSize);
    // Page 0's cursor is the text screen's own.
    constexpr uint32_t kCursor = kBiosSeg * 16u + bda::kCursorPos;
    if (linear == kCursor) return &img.text.col;
    if (linear == kCursor + 1) return &img.text.row;
    return &img.low[linear];
}

} // namespace machine
