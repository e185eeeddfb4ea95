// Memory for the toolkit and its callers, with one retry protocol: when an
// allocation fails, the failure handler is asked with the requested size;
// non-zero tries again, zero gives up (the allocator returns null). The
// default handler ends the program with exit code 99.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int (*PALMEMFAIL)(uint16_t size);

extern PALMEMFAIL pPalMemFail;

void* PalMalloc(uint16_t size);
// On null, p is unchanged and still the caller's.
void* PalRealloc(void* p, uint16_t size);
// A block of `count` elements of `each` bytes: a count, not a byte size,
// is what the 16-bit limit applies to, so an array of pointers holds as
// many on a host with wide pointers as on the palmtop. On null, p is
// unchanged and still the caller's.
void* PalReallocArray(void* p, uint16_t count, size_t each);
char* PalStrdup(const char* s);
void PalFree(void* p);
PALMEMFAIL SetPalMemFail(PALMEMFAIL NewFun);
[[noreturn]] int PalMemFail(uint16_t size);

// A DOS program's heap is a few tens of kilobytes; a limit on the bytes in
// use lets a run (or a test) meet exhaustion as the palmtop would. 0, the
// start value, is no limit.
void SetPalHeapLimit(size_t bytes);
