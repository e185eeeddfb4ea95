// A shared library loaded into a program linked whole, which has no dynamic
// loader of its own: the library's segments mapped from its file, its
// relocations done, and what it imports bound to functions the program
// gives. Only what a plain C library built for x86-64 needs is done (no
// thread-local storage, no indirect functions, no libraries it needs in
// turn); anything else is refused with its reason.
#pragma once

#include <span>
#include <string>

namespace emu {

struct Import {
    const char* name;
    void* address;
};

// Loads the library at `path` and puts the address of each function of
// `names` into `found` (as many as `names`). The library's imports are
// bound to `imports`; a weak one missing there is null, as the dynamic
// loader leaves it. The library stays loaded for the rest of the run.
bool LoadHostLibrary(const char* path, std::span<const Import> imports,
                     std::span<const char* const> names, void** found, std::string* error);

} // namespace emu
