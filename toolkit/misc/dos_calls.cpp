#include "toolkit/misc/dos_calls.h"

#include <cstdio>
#include <ctime>

namespace dos {
namespace {

constexpr int kHandles = 8;
std::FILE* files[kHandles];

std::FILE* File(int handle) {
    return handle >= 0 && handle < kHandles ? files[handle] : nullptr;
}

} // namespace

Error Open(const char* path, unsigned, int* handle) {
    for (int h = 0; h < kHandles; ++h)
        if (!files[h]) {
            files[h] = std::fopen(path, "rb");
            if (!files[h]) return kFileNotFound;
            *handle = h;
            return kOk;
        }
    return kTooManyOpenFiles;
}

Error Close(int handle) {
    std::FILE* f = File(handle);
    if (!f) return kInvalidHandle;
    std::fclose(f);
    files[handle] = nullptr;
    return kOk;
}

Error Read(int handle, void* buffer, size_t count, size_t* done) {
    std::FILE* f = File(handle);
    if (!f) return kInvalidHandle;
    *done = std::fread(buffer, 1, count, f);
    return kOk;
}

Error Seek(int handle, int64_t offset, Origin origin, int64_t* position) {
    std::FILE* f = File(handle);
    if (!f) return kInvalidHandle;
    const int whence = origin == kFromStart ? SEEK_SET : origin == kFromEnd ? SEEK_END : SEEK_CUR;
    if (std::fseek(f, static_cast<long>(offset), whence) != 0) return kInvalidFunction;
    if (position) *position = std::ftell(f);
    return kOk;
}

DateTime GetDateTime() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return {static_cast<uint16_t>(tm.tm_year + 1900), static_cast<uint8_t>(tm.tm_mon + 1),
            static_cast<uint8_t>(tm.tm_mday),         static_cast<uint8_t>(tm.tm_wday),
            static_cast<uint8_t>(tm.tm_hour),         static_cast<uint8_t>(tm.tm_min),
            static_cast<uint8_t>(tm.tm_sec)};
}

Error Exec(const char*, const char*, const char* const*, int*) {
    return kInvalidFunction;
}

} // namespace dos
