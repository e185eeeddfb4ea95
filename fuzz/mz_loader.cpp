// The loader of real DOS programs: any bytes as a program file, loaded as
// DOS would load a .COM or MZ .EXE. Whatever the header claims, nothing is
// written outside the program's blocks (the machine's BIOS data and screen
// stay as they were), the chain of memory blocks stays whole, and a loaded
// program starts inside its own memory.
#include "fuzz/check.h"
#include "platform/emu/blocks.h"
#include "platform/emu/loader.h"
#include "platform/machine/image.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

machine::Image* image = nullptr;
machine::Image* pristine = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    image = machine::CreateAnonymous({});
    pristine = machine::CreateAnonymous({});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto mem = std::make_unique<emu::Memory>(*image);
    emu::InitBlocks(*mem);
    emu::Start start;
    std::string error;
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const bool loaded =
        emu::Load(*mem, file, "C:\\FUZZ.EXE", " one two", {"PATH=C:\\"}, &start, &error);
    Check(loaded != !error.empty());
    Check(std::memcmp(image->low, pristine->low, sizeof image->low) == 0);
    Check(std::memcmp(&image->text, &pristine->text, sizeof image->text) == 0);
    if (loaded) {
        const uint32_t psp = start.psp * 16u, top = mem->Read16(emu::Linear(start.psp, 2)) * 16u;
        const uint32_t code = emu::Linear(start.cs, start.ip);
        Check(psp >= emu::kFirstMcb * 16u && top <= emu::kMemTop * 16u && psp < top);
        Check(mem->Read16(psp) == 0x20CD);
        if (!emu::IsMz(file)) Check(code == psp + 0x100);
    }
    // The chain is whole: a block can still be had and given back, and the
    // program's blocks go back with it.
    uint16_t largest, failure;
    const uint16_t seg = emu::Allocate(*mem, 1, 0x0050, &largest, &failure);
    Check(failure == 0 || failure == emu::kNoMemory);
    if (seg) Check(emu::Free(*mem, seg) == 0);
    if (loaded) emu::FreeOwned(*mem, start.psp);
    return 0;
}
