// Loading a DOS program as DOS 5 does: its environment block, its PSP and
// its image (.COM at PSP:0100h, MZ .EXE by its header) in blocks of the
// memory-control-block chain.
#pragma once

#include "platform/emu/memory.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace emu {

// PSP offsets.
namespace psp {
inline constexpr uint16_t kInt20 = 0x00;
inline constexpr uint16_t kMemTop = 0x02;
inline constexpr uint16_t kTerminate = 0x0A; // the vectors of 22h, 23h, 24h
inline constexpr uint16_t kParent = 0x16;
inline constexpr uint16_t kHandles = 0x18; // the job file table, 20 bytes
inline constexpr uint16_t kEnvironment = 0x2C;
inline constexpr uint16_t kHandleCount = 0x32;
inline constexpr uint16_t kHandlePtr = 0x34;
inline constexpr uint16_t kDosCall = 0x50;
inline constexpr uint16_t kFcb1 = 0x5C;
inline constexpr uint16_t kFcb2 = 0x6C;
inline constexpr uint16_t kTail = 0x80;
inline constexpr uint16_t kSize = 0x100;
inline constexpr size_t kTailMax = 126; // bytes of text before the CR
} // namespace psp

inline constexpr size_t kComMax = 0x10000 - psp::kSize; // 65,280 bytes
// The most an environment block may hold, its strings and the program's path.
inline constexpr size_t kEnvironmentMax = 0x8000;

// Where a loaded program starts.
struct Start {
    uint16_t psp = 0;
    uint16_t cs = 0, ip = 0, ss = 0, sp = 0;
    uint16_t ax = 0; // the two FCB drives' validity, as DOS reports it in AL and AH
};

// The header of an MZ executable, as the file has it.
struct MzHeader {
    uint16_t last_page, pages, relocations, header_paras, min_alloc, max_alloc;
    uint16_t ss, sp, checksum, ip, cs, reloc_offset;
};
inline constexpr size_t kMzHeaderSize = 28;

// Whether the bytes begin as an MZ executable.
bool IsMz(std::string_view file);

// Loads `file` (the program file's bytes) into the chain of `mem`, which
// InitBlocks set up. `path` is the program's full DOS path, `tail` its
// command tail as typed (" A B"), `env` its environment ("NAME=value").
// False, with the message DOS would give, when the file is no program it
// can load or does not fit; nothing is then read or written outside the
// file or the memory. `parent` is the PSP of the program starting it (0:
// none, the PSP is its own parent as the first program's is); *dos_error,
// when given, has DOS's code for a refusal (8 or 11).
bool Load(Memory& mem, std::string_view file, const std::string& path, std::string_view tail,
          const std::vector<std::string>& env, Start* start, std::string* error,
          uint16_t parent = 0, uint16_t* dos_error = nullptr);

// Loads `file` as an overlay (int 21h 4Bh AL=03h): its image at seg:0000,
// an .EXE's relocations by `reloc`; no PSP, no block of its own. False with
// DOS's code in *dos_error when it is no program or would pass the top of
// conventional memory.
bool LoadOverlay(Memory& mem, std::string_view file, uint16_t seg, uint16_t reloc,
                 uint16_t* dos_error);

// DOS's parse of a file name into an FCB (int 21h 29h): `flags` as in AL;
// returns AL (0 plain, 1 with wildcards, FFh bad drive) and the number of
// characters of `text` taken. `fcb` holds the drive byte, 8 + 3 name.
uint8_t ParseFcbName(std::string_view text, uint8_t flags, uint8_t fcb[12], size_t* taken);

} // namespace emu
