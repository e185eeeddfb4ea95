// The Setup application's settings file: any bytes as C:\_DAT\SETUP.ENV, then
// every date and time the title line may show formatted with what was read.
#include "fuzz/scratch_palmtop.h"
#include "platform/dos/host.h"
#include "platform/machine/image.h"
#include "toolkit/higraph/higraph.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

machine::Image* image = nullptr;
std::string drive;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    image = ScratchPalmtop("setup", &drive);
    std::filesystem::create_directory(drive + "/_dat");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::ofstream(drive + "/_dat/setup.env", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    GotSetup = 0;
    std::memset(&TimeSetup, 0, sizeof TimeSetup);
    ReadSetup();
    const std::tm times[] = {
        {0, 0, 0, 1, 0, 80, 0, 0, 0, 0, nullptr},       // midnight, 1 Jan 1980
        {59, 59, 12, 31, 11, 207, 0, 0, 0, 0, nullptr}, // noon hour, 31 Dec 2107
        {30, 5, 9, 15, 5, 126, 0, 0, 0, 0, nullptr},
    };
    for (const std::tm& t : times) {
        char date[10], time[12];
        FormatDate(date, &t);
        FormatTime(time, &t);
        if (std::strlen(date) >= sizeof date || std::strlen(time) >= sizeof time) std::abort();
    }
    return 0;
}
