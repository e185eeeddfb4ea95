// Icon files: any bytes as an ".ICN" file on drive C:, loaded and drawn with
// both rules the toolkit uses at places inside, across and beyond every edge
// of the screen.
#include "fuzz/scratch_palmtop.h"
#include "platform/dos/host.h"
#include "platform/machine/image.h"
#include "toolkit/higraph/higraph.h"
#include "toolkit/lograph/lograph.h"
#include "toolkit/mem/mem.h"
#include "toolkit/misc/palinit.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

machine::Image* image = nullptr;
std::string drive;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    image = ScratchPalmtop("icon", &drive);
    if (!PalInit(1)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::ofstream(drive + "/fuzz.icn", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    IMGHDR* icon = LoadImg("C:\\FUZZ.ICN");
    if (!icon) return 0;
    const int places[][2] = {{0, 0}, {600, 180}, {-20, -10}, {639, 199}, {-32000, 32000}};
    for (const auto& at : places) {
        PutImg(at[0], at[1], 0, icon);
        PutImg(at[0], at[1], 3, icon);
    }
    PalFree(icon);
    return 0;
}
