#include "demo/programs/memo_file.h"

namespace memo {

dos::Error Append(const char* path, const dos::DateTime& when, std::string_view text) {
    int handle;
    if (dos::Error e = dos::Open(path, dos::kAppend | dos::kText, &handle)) return e;
    dos::Error e =
        dos::Printf(handle, "%04d-%02d-%02d %02d:%02d  %.*s\n", when.year, when.month, when.day,
                    when.hour, when.minute, static_cast<int>(text.size()), text.data());
    dos::Error closed = dos::Close(handle);
    return e ? e : closed;
}

} // namespace memo
