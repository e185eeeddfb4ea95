// The address space of one emulated DOS program. Its conventional memory
// (PSP, code, data, stack, heap) and its interrupt vectors are its own; the
// BIOS data area, the screen (text, or the graphics plane in modes 4-6) and the
// charge timer are the machine's,
// shared with every program of the palmtop. The vectors start as a copy of
// the machine's, so whatever a program hooks ends with it.
#pragma once

#include "platform/machine/image.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace emu {

inline constexpr uint32_t kMemSize = 0x100000;
inline constexpr uint32_t kVectorsEnd = 0x400;
inline constexpr uint32_t kBdaStart = 0x400;
inline constexpr uint32_t kBdaEnd = machine::kLowMemSize;

// DOS keeps the first paragraphs for itself (vectors, BIOS data, its own
// tables); the system keeps the top 2 KiB below 640 KiB, where the charge
// timer is. Programs get the memory between.
inline constexpr uint16_t kFirstMcb = 0x00C0;
inline constexpr uint16_t kMemTop = machine::kConventionalTop;
static_assert(kMemTop * 16u <= machine::kChargeTimerSeg * 16u + machine::kChargeTimerOff);

// The palmtop's own interrupt handlers as the program sees them: one entry
// per interrupt, "INT n; RETF 2", so a hooked handler that chains on reaches
// the service, and the flags the service sets come back to the caller.
inline constexpr uint16_t kTrapSeg = 0xF000;
inline constexpr uint16_t kTrapOff = 0xF000;
inline constexpr uint16_t kTrapSize = 5;
inline constexpr uint32_t kTrapStart = kTrapSeg * 16u + kTrapOff;
// After the entries, a RETF for the far routines DOS hands out.
inline constexpr uint16_t kRetfOff = kTrapOff + 256 * kTrapSize;
inline constexpr uint32_t kTrapEnd = kTrapStart + 256 * kTrapSize + 1;
// After the RETF, zeros: the header of a block device, for int 24h's BP:SI.
inline constexpr uint16_t kDeviceHeaderOff = kRetfOff + 1;
static_assert(kTrapSeg * 16u + kDeviceHeaderOff + 18 <= machine::kRomSeg * 16u + machine::kRomOff);
static_assert(kTrapEnd <= machine::kRomSeg * 16u + machine::kRomOff);

inline constexpr uint32_t kMonoText = 0xB0000;
inline constexpr uint32_t kColorText = 0xB8000;
inline constexpr uint32_t kTextWindow = 0x8000; // 32 KiB of screen memory each
// Mode 6 at B800:0000: even rows from 0000h, odd rows from 2000h, 80 bytes
// a row, the leftmost pixel in the top bit; modes 4 and 5 the same bytes,
// two bits a pixel.
inline constexpr uint32_t kGraphicsBank = 0x2000;
inline constexpr uint32_t kGraphicsWindow = 2 * kGraphicsBank;

inline constexpr uint32_t Linear(uint16_t seg, uint16_t off) {
    return (static_cast<uint32_t>(seg) * 16 + off) & (kMemSize - 1);
}

class Memory {
  public:
    explicit Memory(machine::Image& image);

    uint8_t Read8(uint32_t addr) const;
    void Write8(uint32_t addr, uint8_t value);
    uint16_t Read16(uint32_t addr) const {
        return static_cast<uint16_t>(Read8(addr) | Read8((addr + 1) & (kMemSize - 1)) << 8);
    }
    void Write16(uint32_t addr, uint16_t value) {
        Write8(addr, static_cast<uint8_t>(value));
        Write8((addr + 1) & (kMemSize - 1), static_cast<uint8_t>(value >> 8));
    }

    // A run of bytes at seg:off, offsets wrapping within the segment as a
    // 16-bit program's string instructions do.
    void CopyOut(uint16_t seg, uint16_t off, const void* from, size_t count);
    void CopyIn(uint16_t seg, uint16_t off, void* to, size_t count) const;
    // An ASCIIZ string of at most `max` bytes; longer ones are cut.
    std::string String(uint16_t seg, uint16_t off, size_t max = 128) const;
    // A string ended by `end` ('$' for int 21h 09h), at most 64 KiB.
    std::string Until(uint16_t seg, uint16_t off, char end) const;

    // The program's private memory, for the fast path of the CPU: what lies
    // in [kBdaEnd, kMemTop * 16) is there and nowhere else.
    uint8_t* ram() { return ram_.get(); }
    machine::Image& image() const { return image_; }

    // Whether code may run at this address: the program's memory, or the
    // palmtop's handler entries.
    static bool Executable(uint32_t addr) {
        return (addr >= kBdaEnd && addr < kMemTop * 16u) || (addr >= kTrapStart && addr < kTrapEnd);
    }

  private:
    // The screen cell a byte of text-mode screen memory shows, or null when
    // it lies outside the screen of the current mode.
    uint8_t* ScreenByte(uint32_t addr) const;
    // The same in modes 4-6: the byte of the machine's graphics plane.
    uint8_t* PlaneByte(uint32_t addr) const;

    struct Release {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    machine::Image& image_;
    // All of the megabyte, zero pages the host gives as they are touched;
    // the parts mapped elsewhere are unused.
    std::unique_ptr<uint8_t, Release> ram_;
};

} // namespace emu
