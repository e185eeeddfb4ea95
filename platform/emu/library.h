// The CPU emulator library (libx86emu), made callable before the first
// emulator is made. Debian ships it only as a shared library: a program
// linked whole loads it itself (library_loaded.cpp), any other has it from
// the dynamic loader (library_linked.cpp). A library that a later Debian
// built to need more than the first gives it is no dead end: the second,
// palmtop-dos-linked beside the palmtop's private programs, runs instead.
#pragma once

#include "platform/emu/host_library.h"

#include <span>
#include <string>

namespace emu {

// False, with the reason, when the library cannot be used. A program that
// loads it itself and cannot gives its place to palmtop-dos-linked, run
// with `argv`, and returns only when that one cannot start either.
bool BindLibrary(char** argv, std::string* error);

// What the library imports, all of the C library, as a program that loads
// it itself gives it.
std::span<const Import> LibraryImports();

} // namespace emu
