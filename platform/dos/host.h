// DOS drives on the host, for the runner, the command interpreter and
// tests: mounting a drive letter on a host folder and resolving DOS paths
// to host paths. A DOS path is worked out component by component against
// the DOS names of each host directory (names.h), case-insensitively, with
// ".." at a root staying at the root; nothing resolves outside the mounted
// folder, except that a program to start may be a symbolic link leading out
// to one of the palmtop's own programs.
#pragma once

#include "platform/dos/dos.h"
#include "platform/dos/names.h"
#include "platform/machine/image.h"

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// Makes the host folder drive `drive` (0 = A:) with "\" as its current
// directory. False, with a message naming the folder, when it is no folder,
// its full path does not fit the machine image or holds a line break.
bool Mount(machine::Image& image, int drive, const std::string& folder, std::string* error);

// The variable that gives every program of a run the drive table of its
// start (DriveTable). Where it is set, a drive the machine image names is
// one only when the table names it with the same folder: the image is
// shared with every program of the run, the table is not.
inline constexpr const char kDriveTable[] = "PALMTOP_DRIVES";
// The tree this program is built or installed in: PREFIX of
// PREFIX/bin/PROGRAM or PREFIX/libexec/palmtop/PROGRAM, "" for neither.
std::string ThisTree();
// The real folders, one a line, whose host programs the user lets run from
// the drives (MayRunOnHost), as the runner's --host-programs give them.
inline constexpr const char kHostProgramsVariable[] = "PALMTOP_HOST_PROGRAMS";
// The pace of real DOS programs, as --cpu-speed gives it; unset: no pacing.
inline constexpr const char kCpuSpeedVariable[] = "PALMTOP_CPU_SPEED";
// The image's drives as that table: "L=FOLDER" lines.
std::string DriveTable(const machine::Image& image);

enum class Use {
    kData,    // everything but running a program: the file must lie inside the drive
    kProgram, // running a program file: it may be a symbolic link that leads out to a
              // host program the palmtop may start: its own, or one in a folder the
              // user's configuration names
};

// Writes all of `bytes` to a host descriptor; what one that is gone does not
// take is dropped, as there is no one left to tell.
void WriteFd(int fd, std::string_view bytes);

// Whether the host path `path` is `folder` or lies inside it; both are
// absolute, with no "." or ".." parts, as real paths are.
bool WithinFolder(const std::string& path, const std::string& folder);

// Whether a host file is something the host can run: an ELF binary or a
// script with "#!". A real DOS .COM or .EXE is neither.
bool IsHostProgram(const std::string& host);

// The palmtop's 640 KiB are one for a nest of programs, as in DOS: a
// program started while others wait for it gets what they leave, so
// programs that start themselves run out of memory at the depth the
// palmtop could hold. Each program is told the first paragraph left to it
// (in hexadecimal) by the host variable below.
inline constexpr const char* kMemoryBaseVariable = "PALMTOP_MEMORY_BASE";
// The lowest DOS leaves to programs.
inline constexpr uint16_t kFirstFreeParagraph = 0x00C0;
// What a host program holds of it while the programs it started run: its
// PSP, environment and resident part, as COMMAND.COM's.
inline constexpr uint16_t kHostProgramParagraphs = 0x140;
// The first paragraph left to this program.
uint16_t MemoryBase();
// The first paragraph left to the programs it starts: what a DOS program
// said its blocks leave, else what this one, a host program, leaves.
uint16_t ChildMemoryBase();
// For a DOS program on the CPU emulator, before it starts a host program.
void SetChildMemoryBase(uint16_t seg);

// Whether every change to a host file or folder after `now` is bound to
// give it a later time than `changed`, its present change time (the kernel
// stamps changes with a coarse clock; whole-second stamps may be two
// seconds behind). What was seen of a file the clock has not passed yet is looked
// at again rather than trusted.
bool CoarseClockPassed(const timespec& changed, const timespec& now);

// A DOS path worked out on the host.
struct Resolved {
    int drive = 0;
    std::vector<std::string> names; // DOS names of the components below the root
    std::string host; // the host path; for a missing last component, the one to create
    bool exists = false;
    bool is_dir = false;

    std::string Full() const; // "C:\DIR\NAME"
};

// Resolves a DOS path on the image's drives. Only the last component may be
// missing (exists false); kPathNotFound when a directory on the way is
// missing, is no directory, or leads outside the drive, or the path holds
// no DOS name; kAccessDenied when a directory on the way cannot be read;
// kInvalidDrive for a drive without a folder.
Error Resolve(const machine::Image& image, std::string_view path, Use use, Resolved* out);

// The folder where the aliases given to long host names are kept, so that
// each stays with its file: by default "names" beside the machine image
// that PALMTOP_MACHINE names; "" keeps none (aliases are then made anew at
// every reading of a folder).
void KeepShortNamesIn(const std::string& folder);

} // namespace dos
