#include "toolkit/higraph/higraph.h"

#include "toolkit/mem/mem.h"

#include "platform/dos/dos.h"

#include <bit>
#include <cstring>

// The file's little-endian header is used in place as the IMGHDR.
static_assert(std::endian::native == std::endian::little);

namespace {

// Lengths are 16-bit counts.
constexpr int64_t kMaxLength = 0xFFFF;

// The whole file in a new block; null when it is empty, too long or cannot
// be read. One read, one past the longest length, tells the length too.
uint8_t* ReadWhole(int h, int64_t* length) {
    static uint8_t whole[kMaxLength + 1];
    size_t done = 0;
    if (dos::Read(h, whole, sizeof whole, &done) != dos::kOk || done == 0 ||
        done > static_cast<size_t>(kMaxLength))
        return nullptr;
    *length = static_cast<int64_t>(done);
    auto* block = static_cast<uint8_t*>(PalMalloc(static_cast<uint16_t>(done)));
    if (block) std::memcpy(block, whole, done);
    return block;
}

// Whether the file holds all the rows its header announces; PutImg would
// otherwise draw from beyond the block.
bool Complete(const uint8_t* file, int64_t length) {
    if (length < static_cast<int64_t>(sizeof(IMGHDR))) return false;
    const auto* h = reinterpret_cast<const IMGHDR*>(file);
    if (h->Width < 0 || h->Depth < 0) return false;
    return 8 + int64_t{h->Depth} * ((h->Width + 7) / 8) <= length;
}

} // namespace

IMGHDR* LoadImg(const char* Name) {
    int h;
    if (dos::Open(Name, dos::kRead, &h) != dos::kOk) return nullptr;
    IMGHDR* image = ReadImg(h);
    dos::Close(h);
    return image;
}

IMGHDR* ReadImg(int Handle) {
    int64_t length = 0;
    uint8_t* block = ReadWhole(Handle, &length);
    if (block && !Complete(block, length)) {
        PalFree(block);
        return nullptr;
    }
    return reinterpret_cast<IMGHDR*>(block);
}
