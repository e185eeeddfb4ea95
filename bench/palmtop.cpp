#include "bench/palmtop.h"

#include "platform/dos/host.h"
#include "platform/machine/keyboard.h"
#include "toolkit/misc/palinit.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace bench {
namespace {

machine::Image* image = nullptr;
std::filesystem::path drive_c;
std::atomic<bool> stop{false};
std::thread watcher;

void WatchKeyWaits() {
    while (!stop) {
        const uint32_t seen = machine::WantSeq(*image);
        if (machine::KeyWanted(*image)) {
            std::fprintf(stderr, "bench: the program waits for a key that was not typed\n");
            std::_Exit(3);
        }
        machine::WaitKeyWanted(*image, seen, 50);
    }
}

} // namespace

bool StartPalmtop() {
    // CGAGRAPH would start a program at every PalInit.
    unsetenv("CGAGRAPH");
    image = machine::CreateAnonymous({});
    machine::Use(image);
    char folder[] = "/tmp/palmtop-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("bench: mkdtemp");
        return false;
    }
    drive_c = folder;
    std::string error;
    if (!dos::Mount(*image, 2, drive_c.string(), &error)) {
        std::fprintf(stderr, "bench: %s\n", error.c_str());
        return false;
    }
    image->dos.current_drive = 2;
    if (PalInit(1) != 1) {
        std::fprintf(stderr, "bench: PalInit(1) failed\n");
        return false;
    }
    watcher = std::thread(WatchKeyWaits);
    return true;
}

void StopPalmtop() {
    stop = true;
    if (watcher.joinable()) watcher.join();
    std::error_code ec;
    if (!drive_c.empty()) std::filesystem::remove_all(drive_c, ec);
    machine::Use(nullptr);
    machine::DestroyAnonymous(image);
    image = nullptr;
}

machine::Image& Image() {
    return *image;
}

std::string HostC(const std::string& path) {
    return (drive_c / path).string();
}

void MakeFile(const std::string& path, const std::string& bytes) {
    const std::filesystem::path host = drive_c / path;
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << bytes;
}

void AllTaken() {
    if (machine::KeysBuffered(*image) != 0) {
        std::fprintf(stderr, "bench: a typed key was left over\n");
        std::_Exit(3);
    }
}

void Type(std::initializer_list<uint16_t> keys) {
    for (uint16_t code : keys)
        if (!machine::PushKey(*image, code)) std::abort(); // the ring holds 15
}

} // namespace bench
