// The C library's functions that libx86emu calls, for a program that loads
// it itself.
#include "platform/emu/library.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace emu {
namespace {

// The C library's checked forms that the library was built to call (as
// with _FORTIFY_SOURCE): the same checks, ending the run when one fails.
[[noreturn]] void Overflow(const char* what) {
    std::fprintf(stderr, "palmtop-dos: the emulator library overflowed %s\n", what);
    std::abort();
}
void StackCheckFailed() {
    Overflow("its stack");
}
char* StrcatChecked(char* to, const char* from, size_t room) {
    if (std::strlen(to) + std::strlen(from) >= room) Overflow("a string");
    return std::strcat(to, from);
}
int VsnprintfChecked(char* to, size_t most, int, size_t room, const char* format, va_list args) {
    if (most > room) Overflow("a buffer");
    return std::vsnprintf(to, most, format, args);
}

const Import kImports[] = {
    {"calloc", reinterpret_cast<void*>(&std::calloc)},
    {"free", reinterpret_cast<void*>(&std::free)},
    {"malloc", reinterpret_cast<void*>(&std::malloc)},
    {"memcpy", reinterpret_cast<void*>(&std::memcpy)},
    {"time", reinterpret_cast<void*>(&std::time)},
    {"__stack_chk_fail", reinterpret_cast<void*>(&StackCheckFailed)},
    {"__strcat_chk", reinterpret_cast<void*>(&StrcatChecked)},
    {"__vsnprintf_chk", reinterpret_cast<void*>(&VsnprintfChecked)},
};

} // namespace

std::span<const Import> LibraryImports() {
    return kImports;
}

} // namespace emu
