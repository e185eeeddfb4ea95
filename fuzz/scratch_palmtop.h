// The palmtop a fuzz target runs on: an anonymous 200LX, made current, with
// drive C: on a scratch folder (in memory where /dev/shm exists, so saves
// that write through to the disk stay cheap) that goes when the target ends.
#pragma once

#include "platform/dos/host.h"
#include "platform/machine/image.h"

#include <cstdlib>
#include <filesystem>
#include <string>

inline machine::Image* ScratchPalmtop(const char* name, std::string* drive) {
    static std::string folder;
    folder = std::string(std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") +
             "/fuzz_" + name + ".XXXXXX";
    machine::Image* image = machine::CreateAnonymous({});
    std::string error;
    if (!image || !mkdtemp(folder.data()) || !dos::Mount(*image, 2, folder, &error)) std::abort();
    std::atexit([] { std::filesystem::remove_all(folder); });
    machine::Use(image);
    *drive = folder;
    return image;
}
