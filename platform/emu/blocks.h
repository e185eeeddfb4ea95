// DOS's memory-control-block chain over conventional memory: each block is
// a 16-byte header ('M', or 'Z' for the last; owner PSP, 0 when free; size
// in paragraphs; the owner's name at 8) followed by its paragraphs.
#pragma once

#include "platform/emu/memory.h"

#include <cstdint>

namespace emu {

inline constexpr uint8_t kMcbMiddle = 'M';
inline constexpr uint8_t kMcbLast = 'Z';
inline constexpr uint16_t kMcbFree = 0;
// The owner of the blocks a program is loaded into until its PSP is known.
inline constexpr uint16_t kMcbLoading = 0xFFFF;

// DOS errors of the memory functions.
inline constexpr uint16_t kMcbDestroyed = 7;
inline constexpr uint16_t kNoMemory = 8;
inline constexpr uint16_t kBadBlock = 9;

// The owner DOS's own blocks have: never freed.
inline constexpr uint16_t kMcbSystem = 0x0008;

// One free block from `first` (a paragraph, kFirstMcb or above) to the top
// of conventional memory; below it, one block the system holds: what the
// programs waiting for this one hold.
void InitBlocks(Memory& mem, uint16_t first = kFirstMcb);
// The first paragraph above every block that is not free: where what a
// child of the program could have starts.
uint16_t FirstFreeAbove(const Memory& mem);

// Allocates `paras` paragraphs for `owner` (first fit, as DOS does by
// default); returns the segment of the block's memory, or 0 with *error,
// and with *largest the largest block that could be had.
uint16_t Allocate(Memory& mem, uint16_t paras, uint16_t owner, uint16_t* largest, uint16_t* error);
// Frees the block whose memory starts at `seg`; an error code or 0.
uint16_t Free(Memory& mem, uint16_t seg);
// Grows or shrinks the block at `seg` in place; on kNoMemory *largest is
// the most it could have.
uint16_t Resize(Memory& mem, uint16_t seg, uint16_t paras, uint16_t* largest);
// Frees every block `owner` holds, as DOS does when a program ends.
void FreeOwned(Memory& mem, uint16_t owner);
// Names a block's owner in its header (the program's 8-character name).
void NameBlock(Memory& mem, uint16_t seg, const char* name);

} // namespace emu
