// Started as a DOS program by the exec tests. Writes its arguments, working
// directory and PALMTOP_MACHINE, one per line, to the file PROBE_OUT names,
// then ends with the status PROBE_STATUS gives; with PROBE_HANG it waits
// until it is ended instead.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (const char* out = std::getenv("PROBE_OUT")) {
        if (FILE* f = std::fopen(out, "w")) {
            for (int i = 0; i < argc; ++i)
                std::fprintf(f, "%s\n", argv[i]);
            char cwd[4096];
            std::fprintf(f, "cwd=%s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
            const char* machine = std::getenv("PALMTOP_MACHINE");
            std::fprintf(f, "machine=%s\n", machine ? machine : "");
            std::fclose(f);
        }
    }
    if (std::getenv("PROBE_HANG"))
        for (;;)
            pause();
    const char* status = std::getenv("PROBE_STATUS");
    return status ? std::atoi(status) : 0;
}
