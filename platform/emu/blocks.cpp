#include "platform/emu/blocks.h"

#include <algorithm>
#include <cstring>

namespace emu {
namespace {

constexpr uint16_t kSigOff = 0, kOwnerOff = 1, kSizeOff = 3, kNameOff = 8;
constexpr int kNameLen = 8;

struct Mcb {
    uint16_t seg; // of the header
    uint8_t sig;
    uint16_t owner, size;
    uint16_t Next() const { return static_cast<uint16_t>(seg + 1 + size); }
};

Mcb ReadMcb(const Memory& mem, uint16_t seg) {
    return {seg, mem.Read8(Linear(seg, kSigOff)), mem.Read16(Linear(seg, kOwnerOff)),
            mem.Read16(Linear(seg, kSizeOff))};
}

void WriteMcb(Memory& mem, const Mcb& m) {
    mem.Write8(Linear(m.seg, kSigOff), m.sig);
    mem.Write16(Linear(m.seg, kOwnerOff), m.owner);
    mem.Write16(Linear(m.seg, kSizeOff), m.size);
}

// Walks the chain; false when it is broken: a header that is no header, or
// a block past the top of memory.
template <typename Visit> bool Walk(const Memory& mem, Visit visit) {
    uint16_t seg = kFirstMcb;
    for (;;) {
        Mcb m = ReadMcb(mem, seg);
        if ((m.sig != kMcbMiddle && m.sig != kMcbLast) ||
            static_cast<uint32_t>(m.seg) + 1 + m.size > kMemTop)
            return false;
        if (!visit(m)) return true;
        m = ReadMcb(mem, seg); // the visit may have joined blocks
        if (m.sig == kMcbLast) return true;
        seg = m.Next();
    }
}

// Joins a free block with the free blocks that follow it.
void Merge(Memory& mem, Mcb& m) {
    while (m.sig == kMcbMiddle) {
        Mcb next = ReadMcb(mem, m.Next());
        if (next.owner != kMcbFree || (next.sig != kMcbMiddle && next.sig != kMcbLast)) break;
        m.size = static_cast<uint16_t>(m.size + 1 + next.size);
        m.sig = next.sig;
    }
    WriteMcb(mem, m);
}

// Cuts a block to `paras`, leaving the rest as a free block after it.
void Split(Memory& mem, Mcb& m, uint16_t paras) {
    if (m.size <= paras) return;
    Mcb rest{static_cast<uint16_t>(m.seg + 1 + paras), m.sig, kMcbFree,
             static_cast<uint16_t>(m.size - paras - 1)};
    m.sig = kMcbMiddle;
    m.size = paras;
    WriteMcb(mem, rest);
    WriteMcb(mem, m);
}

// The header of the block whose memory starts at `seg`, if it is in the chain.
bool FindBlock(const Memory& mem, uint16_t seg, Mcb* found, uint16_t* error) {
    bool hit = false;
    if (!Walk(mem, [&](const Mcb& m) {
            if (m.seg + 1 == seg) *found = m, hit = true;
            return !hit;
        })) {
        *error = kMcbDestroyed;
        return false;
    }
    *error = hit ? 0 : kBadBlock;
    return hit;
}

} // namespace

void InitBlocks(Memory& mem, uint16_t first) {
    // The free block needs its header and a paragraph at least.
    if (first + 2 > kMemTop) {
        WriteMcb(mem,
                 {kFirstMcb, kMcbLast, kMcbSystem, static_cast<uint16_t>(kMemTop - kFirstMcb - 1)});
        return;
    }
    if (first < kFirstMcb + 2) first = kFirstMcb;
    if (first > kFirstMcb)
        WriteMcb(mem,
                 {kFirstMcb, kMcbMiddle, kMcbSystem, static_cast<uint16_t>(first - kFirstMcb - 1)});
    WriteMcb(mem, {first, kMcbLast, kMcbFree, static_cast<uint16_t>(kMemTop - first - 1)});
}

uint16_t FirstFreeAbove(const Memory& mem) {
    uint16_t above = kFirstMcb;
    const bool intact = Walk(mem, [&](const Mcb& m) {
        if (m.owner != kMcbFree) above = m.Next();
        return true;
    });
    return intact ? above : kMemTop; // a broken chain leaves a child nothing
}

uint16_t Allocate(Memory& mem, uint16_t paras, uint16_t owner, uint16_t* largest, uint16_t* error) {
    *largest = 0;
    uint16_t got = 0;
    bool intact = Walk(mem, [&](const Mcb& seen) {
        if (seen.owner != kMcbFree) return true;
        Mcb m = seen;
        Merge(mem, m);
        if (m.size >= paras) {
            Split(mem, m, paras);
            m.owner = owner;
            WriteMcb(mem, m);
            got = static_cast<uint16_t>(m.seg + 1);
            return false;
        }
        if (m.size > *largest) *largest = m.size;
        return true;
    });
    *error = !intact ? kMcbDestroyed : got ? 0 : kNoMemory;
    return got;
}

uint16_t Free(Memory& mem, uint16_t seg) {
    Mcb m;
    uint16_t error;
    if (!FindBlock(mem, seg, &m, &error)) return error;
    m.owner = kMcbFree;
    WriteMcb(mem, m);
    return 0;
}

uint16_t Resize(Memory& mem, uint16_t seg, uint16_t paras, uint16_t* largest) {
    Mcb m;
    uint16_t error;
    if (!FindBlock(mem, seg, &m, &error)) return error;
    const uint16_t had = m.size;
    Merge(mem, m); // takes the free blocks after it
    const bool fits = m.size >= paras;
    if (!fits) *largest = m.size;
    Split(mem, m, fits ? paras : had);
    return fits ? 0 : kNoMemory;
}

void FreeOwned(Memory& mem, uint16_t owner) {
    Walk(mem, [&](const Mcb& seen) {
        if (seen.owner == owner) {
            Mcb m = seen;
            m.owner = kMcbFree;
            WriteMcb(mem, m);
        }
        return true;
    });
}

void NameBlock(Memory& mem, uint16_t seg, const char* name) {
    char padded[kNameLen] = {};
    std::memcpy(padded, name, std::min<size_t>(std::strlen(name), kNameLen));
    mem.CopyOut(static_cast<uint16_t>(seg - 1), kNameOff, padded, kNameLen);
}

} // namespace emu
