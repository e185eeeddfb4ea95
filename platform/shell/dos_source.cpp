#include "platform/shell/dos_source.h"

#include "platform/dos/dos.h"

namespace shell {

bool DosBatchSource::ReadAt(const std::string& path, uint64_t offset, char* buffer, size_t size,
                            size_t* got) {
    int handle;
    if (dos::Open(path.c_str(), dos::kRead, &handle) != dos::kOk) return false;
    *got = 0;
    if (dos::Seek(handle, static_cast<int64_t>(offset), dos::kFromStart) == dos::kOk)
        dos::Read(handle, buffer, size, got);
    dos::Close(handle);
    return true;
}

} // namespace shell
