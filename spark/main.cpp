#include "spark/program.h"

#include <cstdio>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string_view> words(argv + 1, argv + argc);
    // Standard output and standard error are one console under DOS: with
    // neither held back, what is written reaches it in the order written.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    spark::Program program(stdout, stderr);
    // DOS keeps the low byte of the exit code as the errorlevel: -1 is 255.
    return static_cast<uint8_t>(program.Run(words));
}
