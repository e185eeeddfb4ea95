// COMMAND, the command interpreter as a DOS program: "COMMAND /C LINE" runs
// one command line and ends with its ERRORLEVEL; without /C it prompts
// until EXIT, reading the palmtop's keyboard.
#include "platform/dos/dos.h"
#include "platform/machine/image.h"
#include "platform/shell/dos_source.h"
#include "platform/shell/interpreter.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    shell::FdOutput out(1);
    shell::DosBatchSource source;
    shell::Interpreter interpreter(out, source);
    // The DOS environment it was given.
    for (const std::string& var : dos::Environment()) {
        const size_t eq = var.find('=');
        interpreter.env().Set(var.substr(0, eq), var.substr(eq + 1));
    }
    if (argc > 1 && (std::strcmp(argv[1], "/C") == 0 || std::strcmp(argv[1], "/c") == 0)) {
        std::string line;
        for (int i = 2; i < argc; ++i)
            line += (i > 2 ? " " : "") + std::string(argv[i]);
        interpreter.RunLine(line);
        return interpreter.errorlevel();
    }
    if (argc > 1) {
        std::fprintf(stderr, "Invalid switch - %s\n", argv[1]);
        return 1;
    }
    if (!machine::OnPalmtop()) {
        std::fprintf(stderr, "COMMAND: no palmtop keyboard to read (PALMTOP_MACHINE is not set)\n");
        return 1;
    }
    interpreter.Interactive();
    return interpreter.errorlevel();
}
