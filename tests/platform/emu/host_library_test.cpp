// A shared library loaded without the dynamic loader, on Debian's
// libx86emu: bound, its emulator runs code (its tables of handlers were
// relocated, its imports reached); what cannot be bound is refused, with
// the reason.
#include "platform/emu/host_library.h"
#include "platform/emu/library.h"

#include <x86emu.h>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace {

// The order fixes the slots the loader fills: the test below casts f[0] to f[3] to the types of
// these four functions, so a name moved here must move there too.
constexpr const char* kNames[] = {"x86emu_new", "x86emu_done", "x86emu_run",
                                  "x86emu_set_memio_handler"};

// mov ax,1234h; hlt at the reset address, FFFF0h.
uint8_t code[] = {0xB8, 0x34, 0x12, 0xF4};
// Serves as the emulator's whole memory: the low byte of type gives the access size, the bits
// above it the kind of access. Writes are dropped, and a byte outside code reads as F4h, a hlt, so
// execution that strays stops.
unsigned Memory(x86emu_t*, uint32_t addr, uint32_t* val, unsigned type) {
    if ((type & ~0xFFu) == X86EMU_MEMIO_W) return 0;
    const unsigned size = type & 0xFF;
    const unsigned bytes = size == X86EMU_MEMIO_16 ? 2 : size == X86EMU_MEMIO_32 ? 4 : 1;
    *val = 0;
    for (unsigned i = 0; i < bytes; ++i) {
        // An address below FFFF0h wraps to a huge unsigned value, so the one comparison below
        // rejects both sides. A 16-bit read at FFFF1h takes code[1] and code[2], 34h then 12h, and
        // gives 1234h.
        const uint32_t at = addr + i - 0xFFFF0;
        *val |= static_cast<uint32_t>(at < sizeof code ? code[at] : 0xF4) << (8 * i);
    }
    return 0;
}

TEST(HostLibraryTest, TheEmulatorLoadedRunsCode) {
    void* f[std::size(kNames)] = {};
    std::string error;
    ASSERT_TRUE(emu::LoadHostLibrary(PALMTOP_X86EMU_FILE, emu::LibraryImports(), kNames, f, &error))
        << error;
    auto* make = reinterpret_cast<decltype(&x86emu_new)>(f[0]);
    auto* done = reinterpret_cast<decltype(&x86emu_done)>(f[1]);
    auto* run = reinterpret_cast<decltype(&x86emu_run)>(f[2]);
    auto* memio = reinterpret_cast<decltype(&x86emu_set_memio_handler)>(f[3]);
    x86emu_t* cpu = make(X86EMU_PERM_RWX, 0);
    ASSERT_NE(cpu, nullptr);
    EXPECT_EQ(cpu->x86.R_CS, 0xF000); // the reset it made it with
    memio(cpu, Memory);
    // Bounds the run should the hlt not end it; the limit counts only with the flag passed to run.
    cpu->max_instr = 10;
    run(cpu, X86EMU_RUN_MAX_INSTR);
    EXPECT_EQ(cpu->x86.R_AX, 0x1234);
    // From FFF0h, three bytes of mov and one of hlt.
    EXPECT_EQ(cpu->x86.R_IP, 0xFFF4);
    done(cpu);
}

TEST(HostLibraryTest, WhatCannotBeBoundIsRefusedWithItsReason) {
    // mkdtemp writes the name it chose over the X's, so this must be a writable array.
    char dir[] = "/tmp/host_library_test.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string text = std::string(dir) + "/text.so", cut = std::string(dir) + "/cut.so";
    std::ofstream(text) << "not a library\n";
    {
        // The library's headers without the rest of its file.
        std::ifstream in(PALMTOP_X86EMU_FILE, std::ios::binary);
        std::vector<char> head(4096);
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        std::ofstream(cut, std::ios::binary).write(head.data(), in.gcount());
    }
    const std::span<const emu::Import> all = emu::LibraryImports();
    // The spans in cases own nothing, so this vector has to outlive the loop. The assertion below
    // confirms that the import left out is calloc, which the expected reason names.
    const std::vector<emu::Import> no_calloc(all.begin() + 1, all.end());
    ASSERT_STREQ(all[0].name, "calloc");
    const char* missing[] = {"x86emu_new", "x86emu_nothing"};
    struct Case {
        std::string path;
        std::span<const emu::Import> imports;
        std::span<const char* const> names;
        const char* reason;
    } cases[] = {
        {std::string(dir) + "/none.so", all, kNames, "cannot be opened"},
        {text, all, kNames, "is no x86-64 shared library"},
        {cut, all, kNames, "is damaged (a segment lies outside it)"},
        {PALMTOP_X86EMU_FILE, no_calloc, kNames,
         "needs calloc, which this program does not give it"},
        {PALMTOP_X86EMU_FILE, all, missing, "has no function x86emu_nothing"},
    };
    for (const Case& c : cases) {
        void* f[std::size(kNames)] = {};
        std::string error;
        EXPECT_FALSE(emu::LoadHostLibrary(c.path.c_str(), c.imports, c.names, f, &error)) << c.path;
        // Searching at position 0 only makes this a prefix test: the path and reason must open the
        // message, and more may follow.
        EXPECT_EQ(error.rfind(c.path + ": " + c.reason, 0), 0u) << error;
    }
    // rmdir takes only an empty folder, so both files go first; none.so was never made.
    unlink(text.c_str());
    unlink(cut.c_str());
    rmdir(dir);
}

} // namespace
