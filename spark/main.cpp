#include "spark/program.h"

#include <cstdio>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string_view> words(argv + 1, argv + argc);
    // Standard output and standard error are one console under DOS. What
    // goes to standard output is held and written at once (one write for a
    // run's confirmations); the program lets it out before anything else
    // can reach the screen (standard error, a video mode, a key wait), so
    // the console shows it all in the order written.
    static char held[BUFSIZ];
    std::setvbuf(stdout, held, _IOFBF, sizeof held);
    spark::Program program(stdout, stderr);
    // DOS keeps the low byte of the exit code as the errorlevel: -1 is 255.
    return static_cast<uint8_t>(program.Run(words));
}
