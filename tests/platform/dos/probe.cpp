// Started as a DOS program by the exec tests. Writes its arguments, working
// directory, PALMTOP_MACHINE and then its whole host environment, one per
// line, to the file its DOS variable PROBE_OUT names, then ends with the
// status PROBE_STATUS gives; with PROBE_HANG it waits until it is ended
// instead.
#include "platform/dos/dos.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (const char* out = dos::Variable("PROBE_OUT")) {
        if (FILE* f = std::fopen(out, "w")) {
            for (int i = 0; i < argc; ++i)
                std::fprintf(f, "%s\n", argv[i]);
            char cwd[4096];
            std::fprintf(f, "cwd=%s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
            const char* machine = std::getenv("PALMTOP_MACHINE");
            std::fprintf(f, "machine=%s\n", machine ? machine : "");
            for (char** var = environ; *var; ++var)
                std::fprintf(f, "env %s\n", *var);
            std::fclose(f);
        }
    }
    if (dos::Variable("PROBE_HANG"))
        for (;;)
            pause();
    const char* status = dos::Variable("PROBE_STATUS");
    return status ? std::atoi(status) : 0;
}
