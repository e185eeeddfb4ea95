// spark's command line: any words, on a fresh 200LX each time, with a drive
// for report files. Every key wait finds a key, so no run blocks.
#include "platform/dos/host.h"
#include "platform/machine/image.h"
#include "platform/machine/keyboard.h"
#include "spark/program.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr size_t kMaxWords = 14; // one key wait each at most, and the ring holds 15

machine::Image* image = nullptr;
std::string drive;
std::FILE* sink = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    image = machine::CreateAnonymous({});
    char dir[] = "/tmp/fuzz_spark.XXXXXX";
    if (!image || !mkdtemp(dir)) std::abort();
    drive = dir;
    std::atexit([] { std::filesystem::remove_all(drive); });
    sink = std::fopen("/dev/null", "w");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    machine::Fresh(*image, {});
    machine::Use(image);
    std::string error;
    if (!dos::Mount(*image, 2, drive, &error)) std::abort();
    for (int i = 0; i < 15; ++i)
        machine::PushKey(*image, 0x1C0D);

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> words;
    for (size_t pos = 0; pos < text.size() && words.size() < kMaxWords;) {
        size_t end = text.find_first_of(" \n", pos);
        if (end == std::string_view::npos) end = text.size();
        if (end > pos) words.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    spark::Program(sink, sink).Run(words);
    // Report files would grow with every run.
    for (const auto& entry : std::filesystem::directory_iterator(drive))
        std::filesystem::remove_all(entry.path());
    return 0;
}
