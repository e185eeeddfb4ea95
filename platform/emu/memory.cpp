#include "platform/emu/memory.h"

#include "platform/gfx/fonts.h"
#include "platform/machine/text_mode.h"

#include <cstring>

namespace emu {
namespace {

constexpr uint32_t kTimerLinear = machine::kChargeTimerSeg * 16u + machine::kChargeTimerOff;
constexpr uint32_t kRomLinear = machine::kRomSeg * 16u + machine::kRomOff;
constexpr uint32_t kRomStart = kTrapStart; // the handler entries, then the machine's ROM
constexpr uint8_t kIntOp = 0xCD, kRetfImm = 0xCA, kRetf = 0xCB;

// The fonts at the addresses int 5Fh function 10h gives are the machine's
// ROM: a read takes its byte from the font's rows (little-endian words),
// so a program that never looks at them has nothing copied; between the
// fonts there is nothing.
uint8_t FontByte(uint32_t addr) {
    int fonts = 0;
    const gfx::Font* font = gfx::Fonts(&fonts);
    for (int i = 0; i < fonts; ++i) {
        const uint32_t start = font[i].segment * 16u + gfx::kFontOffset;
        if (addr >= start && addr - start < gfx::FontBytes(font[i])) {
            const uint16_t word = font[i].rows[(addr - start) / 2];
            return static_cast<uint8_t>((addr - start) & 1 ? word >> 8 : word);
        }
    }
    return 0;
}

} // namespace

Memory::Memory(machine::Image& image)
    : image_(image), ram_(static_cast<uint8_t*>(std::calloc(kMemSize, 1))) {
    if (!ram_) std::abort(); // a megabyte the host does not have: nothing can run
    uint8_t* ram = ram_.get();
    std::memcpy(&ram[kRomLinear], image.rom, machine::kRomSize);
    for (uint32_t n = 0; n < 256; ++n) {
        uint8_t* entry = &ram[kTrapStart + n * kTrapSize];
        const uint8_t code[kTrapSize] = {kIntOp, static_cast<uint8_t>(n), kRetfImm, 2, 0};
        std::memcpy(entry, code, kTrapSize);
    }
    ram[kTrapSeg * 16u + kRetfOff] = kRetf;
    // The program's vectors: the machine's, with every one that leads to the
    // palmtop's own handlers in ROM leading to that interrupt's entry.
    std::memcpy(&ram[0], image.low, kVectorsEnd);
    for (uint32_t n = 0; n < 256; ++n) {
        uint16_t off = static_cast<uint16_t>(ram[n * 4] | ram[n * 4 + 1] << 8);
        uint16_t seg = static_cast<uint16_t>(ram[n * 4 + 2] | ram[n * 4 + 3] << 8);
        uint32_t at = Linear(seg, off);
        if (at >= kRomLinear && at < kRomLinear + machine::kRomSize) {
            uint16_t entry = static_cast<uint16_t>(kTrapOff + n * kTrapSize);
            ram[n * 4] = static_cast<uint8_t>(entry);
            ram[n * 4 + 1] = static_cast<uint8_t>(entry >> 8);
            ram[n * 4 + 2] = static_cast<uint8_t>(kTrapSeg);
            ram[n * 4 + 3] = static_cast<uint8_t>(kTrapSeg >> 8);
        }
    }
}

// Text-mode screen memory holds two bytes a cell, the rows as many cells
// apart as the mode has columns; the machine's screen keeps 80 x 25 cells.
uint8_t* Memory::ScreenByte(uint32_t addr) const {
    const uint8_t mode = image_.low[machine::kBiosSeg * 16u + machine::bda::kVideoMode];
    if (machine::GraphicsMode(mode)) return nullptr;
    const uint32_t base = mode == machine::kVideoMda ? kMonoText : kColorText;
    if (addr < base || addr >= base + kTextWindow) return nullptr;
    const machine::TextMode text =
        machine::TextModeFor(image_.low[machine::kBiosSeg * 16u + machine::bda::kZoom]);
    const uint32_t cell = (addr - base) / 2;
    const uint32_t row = cell / text.cols, col = cell % text.cols;
    if (row >= static_cast<uint32_t>(text.rows) || row >= machine::kTextRows ||
        col >= machine::kTextCols)
        return nullptr;
    auto* bytes = reinterpret_cast<uint8_t*>(&image_.text.cells[row][col]);
    return bytes + (addr & 1); // the character low, the attribute high
}

uint8_t* Memory::PlaneByte(uint32_t addr) const {
    const uint8_t mode = image_.low[machine::kBiosSeg * 16u + machine::bda::kVideoMode];
    if (!machine::GraphicsMode(mode) || addr < kColorText || addr >= kColorText + kGraphicsWindow)
        return nullptr;
    const uint32_t in_bank = (addr - kColorText) % kGraphicsBank;
    const uint32_t row = in_bank / gfx::kRowBytes * 2 + (addr - kColorText) / kGraphicsBank;
    if (row >= static_cast<uint32_t>(gfx::kHeight)) return nullptr; // past each bank's 100 rows
    return &image_.plane.rows[row][in_bank % gfx::kRowBytes];
}

uint8_t Memory::Read8(uint32_t addr) const {
    if (addr >= kBdaStart && addr < kBdaEnd) return *machine::LowByte(image_, addr);
    if (addr >= kTimerLinear && addr < kTimerLinear + 4)
        return reinterpret_cast<const uint8_t*>(&image_.charge_timer)[addr - kTimerLinear];
    if (addr >= kMonoText && addr < kColorText + kTextWindow) {
        if (const uint8_t* cell = ScreenByte(addr)) return *cell;
        if (const uint8_t* pixels = PlaneByte(addr)) return *pixels;
    } else if (addr >= gfx::kFontsStart && addr < gfx::kFontsEnd) {
        return FontByte(addr);
    } else if (addr >= kMemTop * 16u && addr < kRomStart) {
        return 0xFF; // where nothing answers, a PC reads all bits set
    }
    return ram_.get()[addr];
}

void Memory::Write8(uint32_t addr, uint8_t value) {
    if (addr >= kBdaStart && addr < kBdaEnd) {
        *machine::LowByte(image_, addr) = value;
    } else if (addr >= kTimerLinear && addr < kTimerLinear + 4) {
        reinterpret_cast<uint8_t*>(&image_.charge_timer)[addr - kTimerLinear] = value;
    } else if (addr >= kMonoText && addr < kColorText + kTextWindow) {
        if (uint8_t* cell = ScreenByte(addr))
            *cell = value;
        else if (uint8_t* pixels = PlaneByte(addr))
            *pixels = value;
        else
            ram_.get()[addr] = value;
    } else if (addr < kMemTop * 16u) {
        ram_.get()[addr] = value; // above it is ROM or nothing: writes are lost
    }
}

void Memory::CopyOut(uint16_t seg, uint16_t off, const void* from, size_t count) {
    const auto* bytes = static_cast<const uint8_t*>(from);
    for (size_t i = 0; i < count; ++i)
        Write8(Linear(seg, static_cast<uint16_t>(off + i)), bytes[i]);
}

void Memory::CopyIn(uint16_t seg, uint16_t off, void* to, size_t count) const {
    auto* bytes = static_cast<uint8_t*>(to);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = Read8(Linear(seg, static_cast<uint16_t>(off + i)));
}

std::string Memory::String(uint16_t seg, uint16_t off, size_t max) const {
    std::string s;
    for (size_t i = 0; i < max; ++i) {
        char c = static_cast<char>(Read8(Linear(seg, static_cast<uint16_t>(off + i))));
        if (c == 0) break;
        s += c;
    }
    return s;
}

std::string Memory::Until(uint16_t seg, uint16_t off, char end) const {
    std::string s;
    for (size_t i = 0; i < 0x10000; ++i) {
        char c = static_cast<char>(Read8(Linear(seg, static_cast<uint16_t>(off + i))));
        if (c == end) break;
        s += c;
    }
    return s;
}

} // namespace emu
