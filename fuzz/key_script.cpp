// Key scripts as a user writes them: any text, parsed whole. A parsed
// script holds only real keys, shots with a file name and Ctrl+Break.
#include "platform/front/keyscript.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<front::ScriptStep> steps;
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (front::ParseKeyScript(text, "fuzz", &steps, &error)) {
        for (const front::ScriptStep& step : steps) {
            using Kind = front::ScriptStep::Kind;
            if (step.kind == Kind::Key    ? step.code == 0
                : step.kind == Kind::Shot ? step.path.empty()
                                          : step.code != 0 || !step.path.empty())
                std::abort();
        }
    } else if (error.rfind("fuzz:", 0) != 0) {
        std::abort(); // every error names the script and its line
    }
    return 0;
}
