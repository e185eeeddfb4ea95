#include "toolkit/mem/mem.h"

#include "toolkit/misc/palinit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

PALMEMFAIL pPalMemFail = PalMemFail;

namespace {

size_t heap_limit = 0;
size_t heap_used = 0;

// Each block carries its size in front, for the limit; the front part keeps
// the block aligned for any type.
struct alignas(std::max_align_t) Front {
    size_t size;
};

void* Body(Front* f) {
    return f + 1;
}
Front* Head(void* p) {
    return static_cast<Front*>(p) - 1;
}

bool Fits(size_t more) {
    return !heap_limit || heap_used + more <= heap_limit;
}

// A block of size 0 is still a block: a caller may free it.
void* Allocate(size_t size) {
    if (!Fits(size)) return nullptr;
    auto* f = static_cast<Front*>(std::malloc(sizeof(Front) + size));
    if (!f) return nullptr;
    f->size = size;
    heap_used += size;
    return Body(f);
}

void* Resize(void* p, size_t size) {
    if (!p) return Allocate(size);
    Front* old = Head(p);
    if (size > old->size && !Fits(size - old->size)) return nullptr;
    const size_t before = old->size;
    auto* f = static_cast<Front*>(std::realloc(old, sizeof(Front) + size));
    if (!f) return nullptr;
    f->size = size;
    heap_used = heap_used - before + size;
    return Body(f);
}

template <class Try> void* Retry(uint16_t size, Try attempt) {
    for (;;) {
        if (void* p = attempt()) return p;
        if (!pPalMemFail(size)) return nullptr;
    }
}

} // namespace

void* PalMalloc(uint16_t size) {
    return Retry(size, [&] { return Allocate(size); });
}

void* PalRealloc(void* p, uint16_t size) {
    return Retry(size, [&] { return Resize(p, size); });
}

void* PalReallocArray(void* p, uint16_t count, size_t each) {
    const size_t size = count * each;
    return Retry(static_cast<uint16_t>(std::min<size_t>(size, UINT16_MAX)),
                 [&] { return Resize(p, size); });
}

char* PalStrdup(const char* s) {
    const size_t n = std::strlen(s) + 1;
    return static_cast<char*>(Retry(static_cast<uint16_t>(n), [&]() -> void* {
        void* p = Allocate(n);
        if (p) std::memcpy(p, s, n);
        return p;
    }));
}

void PalFree(void* p) {
    if (!p) return;
    heap_used -= Head(p)->size;
    std::free(Head(p));
}

PALMEMFAIL SetPalMemFail(PALMEMFAIL NewFun) {
    PALMEMFAIL old = pPalMemFail;
    pPalMemFail = NewFun;
    return old;
}

int PalMemFail(uint16_t) {
    FatalExit("PalMemFail: Out of memory !", 99);
}

void SetPalHeapLimit(size_t bytes) {
    heap_limit = bytes;
}
