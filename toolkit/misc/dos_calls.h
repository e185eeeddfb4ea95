// The DOS services the palmtop services use: reading files, the date and
// time, and starting a program. Until the drives of the virtual palmtop
// are built, the calls have the C library behind them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dos {

enum Error : uint16_t {
    kOk = 0,
    kInvalidFunction = 1,
    kFileNotFound = 2,
    kTooManyOpenFiles = 4,
    kInvalidHandle = 6,
};

enum OpenMode : unsigned { kRead = 0 };

Error Open(const char* path, unsigned mode, int* handle);
Error Close(int handle);
Error Read(int handle, void* buffer, size_t count, size_t* done);

enum Origin { kFromStart = 0, kFromCurrent = 1, kFromEnd = 2 };
Error Seek(int handle, int64_t offset, Origin origin, int64_t* position = nullptr);

struct DateTime {
    uint16_t year;
    uint8_t month, day; // 1-12, 1-31
    uint8_t weekday;    // 0 = Sunday
    uint8_t hour, minute, second;
};
DateTime GetDateTime();

Error Exec(const char* program, const char* tail, const char* const* env, int* errorlevel);

} // namespace dos
