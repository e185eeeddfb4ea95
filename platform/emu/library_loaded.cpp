// palmtop-dos linked whole: the emulator library loaded from its file by
// LoadHostLibrary, its imports bound to this program's C library
// (LibraryImports), and each library function the adapter calls defined
// here to lead to the library's. A start then maps neither the dynamic
// loader nor the shared C library.
#include "platform/dos/host.h"
#include "platform/emu/host_library.h"
#include "platform/emu/library.h"

#include <unistd.h>
#include <x86emu.h>

#include <iterator>
#include <string>

namespace {

enum Entry { kNew, kDone, kRun, kStop, kSetSeg, kSetMemio, kSetIntr, kSetCode, kEntries };
constexpr const char* kEntryNames[] = {
    "x86emu_new",
    "x86emu_done",
    "x86emu_run",
    "x86emu_stop",
    "x86emu_set_seg_register",
    "x86emu_set_memio_handler",
    "x86emu_set_intr_handler",
    "x86emu_set_code_handler",
};
static_assert(std::size(kEntryNames) == kEntries);
void* entries[kEntries];

template <typename F> F* To(Entry e) {
    return reinterpret_cast<F*>(entries[e]);
}

} // namespace

namespace emu {

bool BindLibrary(char** argv, std::string* error) {
    if (LoadHostLibrary(PALMTOP_X86EMU_FILE, LibraryImports(), kEntryNames, entries, error))
        return true;
    // Installed beside the palmtop's private programs, in the build tree too.
    const std::string tree = dos::ThisTree();
    if (!tree.empty()) execv((tree + "/libexec/palmtop/palmtop-dos-linked").c_str(), argv);
    return false;
}

} // namespace emu

extern "C" {

x86emu_t* x86emu_new(unsigned mem_perm, unsigned io_perm) {
    return To<x86emu_t*(unsigned, unsigned)>(kNew)(mem_perm, io_perm);
}
x86emu_t* x86emu_done(x86emu_t* emu) {
    return To<x86emu_t*(x86emu_t*)>(kDone)(emu);
}
unsigned x86emu_run(x86emu_t* emu, unsigned flags) {
    return To<unsigned(x86emu_t*, unsigned)>(kRun)(emu, flags);
}
void x86emu_stop(x86emu_t* emu) {
    To<void(x86emu_t*)>(kStop)(emu);
}
void x86emu_set_seg_register(x86emu_t* emu, sel_t* seg, u16 val) {
    To<void(x86emu_t*, sel_t*, u16)>(kSetSeg)(emu, seg, val);
}
x86emu_memio_handler_t x86emu_set_memio_handler(x86emu_t* emu, x86emu_memio_handler_t handler) {
    return To<x86emu_memio_handler_t(x86emu_t*, x86emu_memio_handler_t)>(kSetMemio)(emu, handler);
}
x86emu_intr_handler_t x86emu_set_intr_handler(x86emu_t* emu, x86emu_intr_handler_t handler) {
    return To<x86emu_intr_handler_t(x86emu_t*, x86emu_intr_handler_t)>(kSetIntr)(emu, handler);
}
x86emu_code_handler_t x86emu_set_code_handler(x86emu_t* emu, x86emu_code_handler_t handler) {
    return To<x86emu_code_handler_t(x86emu_t*, x86emu_code_handler_t)>(kSetCode)(emu, handler);
}

} // extern "C"
