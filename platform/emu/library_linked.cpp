#include "platform/emu/library.h"

namespace emu {

// The dynamic loader bound the library before the program started.
bool BindLibrary(char**, std::string*) {
    return true;
}

} // namespace emu
