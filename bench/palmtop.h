// The palmtop the in-process benchmarks run on: an anonymous machine image
// of a 200LX in graphics mode, with drive C: on a scratch folder that is
// removed at the end.
#pragma once

#include "platform/machine/image.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace bench {

// Boots the palmtop: image, drive C: current, PalInit(1). False, with a
// message on stderr, when any of it fails.
bool StartPalmtop();
void StopPalmtop();

machine::Image& Image();
// The host path of a file below drive C:'s folder.
std::string HostC(const std::string& path);
// Lays a file with these bytes below drive C:, making its folders.
void MakeFile(const std::string& path, const std::string& bytes);

// Puts keys into the BIOS keyboard ring, as a typing user does; a program
// that reads them next never blocks. A read that finds the ring empty ends
// the benchmarks with a message: no one else would type the key.
void Type(std::initializer_list<uint16_t> keys);
// Ends the benchmarks when a typed key was left over: the program did not
// take the road it was meant to.
void AllTaken();

} // namespace bench
