// The runner's configuration file as a user edits it: any text. A file read
// gives settings whose errors, when applied, name the file and line; and
// settings remembered into it leave a file that reads again, with each
// remembered key there once, with its new value.
#include "tools/palmtop/config_file.h"
#include "fuzz/check.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
std::string file;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/fuzz_config_file.XXXXXX";
    Check(mkdtemp(pattern) != nullptr);
    file = std::string(pattern) + "/palmtop.conf";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    Check(f != nullptr);
    Check(std::fwrite(data, 1, size, f) == size || size == 0);
    std::fclose(f);

    std::vector<palmtop::Setting> settings;
    std::string error;
    if (!palmtop::ReadConfig(file, &settings, &error)) {
        Check(error.rfind(file + ":", 0) == 0);
        return 0;
    }
    palmtop::Options options;
    for (const palmtop::Setting& s : settings)
        if (!palmtop::Apply(s, &options, &error)) Check(error.rfind(file + ":", 0) == 0);

    const std::vector<palmtop::Setting> remembered = {{"drive", "Q=/fuzz", "--drive", ""},
                                                      {"scale", "3", "--scale", ""}};
    Check(palmtop::Remember(file, remembered, &error));
    Check(palmtop::ReadConfig(file, &settings, &error));
    int drives = 0, scales = 0;
    for (const palmtop::Setting& s : settings) {
        if (s.name == "drive" && (s.value.rfind("Q=", 0) == 0 || s.value.rfind("q=", 0) == 0)) {
            ++drives;
            Check(s.value == "Q=/fuzz");
        }
        if (s.name == "scale") {
            ++scales;
            Check(s.value == "3");
        }
    }
    Check(drives == 1 && scales == 1);
    return 0;
}
