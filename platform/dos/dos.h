// The DOS services as a DOS C runtime offers them to a program: file
// handles, find-first/next, directories, attributes, the current drive and
// directory, the date and time, and starting another program. Paths are DOS
// paths ("C:\KESTREL\MENU.DAT", "menu.dat", "..\DOC"; "\" and "/" both
// separate). Every failure is a DOS error code; nothing throws.
//
// The current drive and each drive's current directory are the machine's
// (machine::Current()), so a change outlasts the program, as in DOS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

enum Error : uint16_t {
    kOk = 0,
    kInvalidFunction = 1,
    kFileNotFound = 2,
    kPathNotFound = 3,
    kTooManyOpenFiles = 4,
    kAccessDenied = 5,
    kInvalidHandle = 6,
    kInsufficientMemory = 8,
    kInvalidEnvironment = 10,
    kInvalidFormat = 11, // exec: no program this machine can run
    kInvalidAccess = 12, // an open mode DOS does not know
    kInvalidDrive = 15,
    kCurrentDirectory = 16, // attempt to remove the current directory
    kNotSameDevice = 17,
    kNoMoreFiles = 18,
    kNotReady = 21, // a drive whose folder is not there (the card taken out)
    kGeneralFailure = 31,
    kEndOfFile = 38,
    kDiskFull = 39,
    kFileExists = 80,
    kFailOnCritical = 83, // a call failed at the critical-error prompt
};

// The message DOS gives for an error code ("File not found").
const char* ErrorText(Error error);

// File attribute bits.
inline constexpr uint8_t kReadOnly = 0x01;
inline constexpr uint8_t kHidden = 0x02;
inline constexpr uint8_t kSystem = 0x04;
inline constexpr uint8_t kVolume = 0x08;
inline constexpr uint8_t kDirectory = 0x10;
inline constexpr uint8_t kArchive = 0x20;

// ---- File handles ----------------------------------------------------------

// Handles 0 to 4 are DOS's standard devices: standard input, output and
// error (what the host's descriptors 0 to 2 were at the start), AUX and
// PRN. Open gives out 5 to 19, so at most 15 files are open at a time. As
// in DOS, a handle is an entry of the program's job file table, which
// names an open file of the system's table; duplicates and the handles a
// child inherits name the same open file, with one position, and the file
// is closed when the last handle on it is. A started program gets handles
// 0 to 2 as they stand when it starts (the host's descriptors 0 to 2).
inline constexpr int kStdIn = 0;
inline constexpr int kStdOut = 1;
inline constexpr int kStdErr = 2;
inline constexpr int kFirstHandle = 5;
inline constexpr int kHandles = 20;

enum OpenMode : unsigned {
    kRead = 0,      // an existing file, for reading
    kReadWrite = 1, // an existing file, for reading and writing
    kCreate = 2,    // created, or truncated when it exists; read and write
    kAppend = 3,    // created when missing; every write goes to the end
    kAccessMask = 3,
    // Text mode: Write and Printf turn each "\n" into CR LF. Read always
    // gives the bytes as they are; ReadLine reads lines in either mode.
    kText = 0x10,
    // With kCreate: the file is made new, in one step, and an existing one
    // is left as it is (kFileExists), as DOS's create-new does.
    kNew = 0x20,
    // The handle is not passed on to child programs (DOS's bit 7).
    kNoInherit = 0x80,
};

// An OpenMode, with kText or not. A missing file gives kFileNotFound for
// kRead and kReadWrite; a directory, or a read-only file for anything but
// kRead, gives kAccessDenied; a 16th open file kTooManyOpenFiles.
//
// The devices NUL, CON, PRN, AUX, LPT1-LPT3, COM1-COM4 and CLOCK$ are in every
// folder that exists, with any extension (NUL.TXT is NUL). CON is the
// console: it reads a line from the keyboard (Ctrl+Z gives end of file) and
// writes to the screen. Nothing is attached to the others: what is written
// to them is dropped and reading gives end of file.
Error Open(const char* path, unsigned mode, int* handle);
// A new file of a made-up name in the folder `folder` ("C:\TMP\", "" for
// the current directory), made as kCreate | kNew makes one, so it is never
// a file that was there; *path gets its DOS path (folder and name).
Error CreateTemporary(const char* folder, unsigned mode, int* handle, std::string* path);
// DOS's extended open: an existing file is opened (kOpenExisting) or cut
// to nothing (kReplaceExisting) or refused (kFileExists); a missing one is
// made (kCreateMissing) or not (kFileNotFound). Each way is one open, so a
// file another program makes meanwhile is opened, never cut. `mode` is
// kRead or kReadWrite with kText and kNoInherit as wanted; *taken gets
// what was done.
enum ExtendedAction : unsigned {
    kOpenExisting = 0x01,
    kReplaceExisting = 0x02,
    kCreateMissing = 0x10,
};
enum class Taken { kOpened = 1, kCreated = 2, kReplaced = 3 };
Error OpenExtended(const char* path, unsigned mode, unsigned action, int* handle, Taken* taken);
Error Close(int handle);
// A second handle, the lowest free one, for what `handle` has open.
Error Duplicate(int handle, int* copy);
// Makes `target` a copy of `handle`, closing what it had open: how
// standard input and output are redirected for the programs started next.
Error ForceDuplicate(int handle, int target);

// Reads up to `count` bytes; *done is 0 at the end of the file.
Error Read(int handle, void* buffer, size_t count, size_t* done);

// Reads one line as a C runtime's fgets does: at most size - 1 characters,
// up to and including the line end, which comes back as a single "\n" for
// both CR LF and LF (a lone CR is kept). A line longer than the buffer comes
// in pieces; only its last piece ends with "\n". A Ctrl+Z (1Ah) ends the
// file, as DOS text files do. The buffer is always terminated; a NUL byte
// is a character of the line like any other, and *length (when given)
// counts what was stored, so a reader can see past it to the line end.
// kEndOfFile when nothing was left to read; kInvalidFunction for a size
// below 2.
Error ReadLine(int handle, char* buffer, size_t size, size_t* length = nullptr);

// Writes `count` bytes (*done, when given, counts those of the buffer).
Error Write(int handle, const void* buffer, size_t count, size_t* done = nullptr);
Error Printf(int handle, const char* format, ...) __attribute__((format(printf, 2, 3)));

enum Origin { kFromStart = 0, kFromCurrent = 1, kFromEnd = 2 };
// Moves the file position; *position, when given, receives the new one.
Error Seek(int handle, int64_t offset, Origin origin, int64_t* position = nullptr);

// Writes the file's data through to the disk.
Error Commit(int handle);

// Cuts the file at its position: what DOS does for a write of 0 bytes.
Error Truncate(int handle);

// The file's date and time, packed as FindData has them; setting them
// changes the host file's modification time.
Error GetFileTime(int handle, uint16_t* date, uint16_t* time);
Error SetFileTime(int handle, uint16_t date, uint16_t time);

// The new version of file `path` while it is written, to take its place in
// one step: a file made new beside it (never one that exists, never through
// a link) under a host name no DOS name reaches, so no listing shows it, no
// user file is in its way, and one a crash leaves behind stays out of
// sight. `mode` is kCreate with or without kText. Close drops the file.
Error CreateScratch(const char* path, unsigned mode, int* handle);
// Writes a CreateScratch file through to the disk, closes it and puts it in
// place of file `path` in one step: whoever opens `path` finds the old file
// or the new one, never a part. A read-only `path` or a directory is not
// replaced (kAccessDenied); when `path` is a link on the drive, the file it
// leads to is. On any failure the scratch file is gone and `path` as it was.
Error CloseReplacing(int handle, const char* path);

// ---- Directory search ------------------------------------------------------

// One find-first/next result, and the search's own state. A search holds no
// open resources: a FindData may be dropped at any time.
struct FindData {
    char name[13]; // 8.3 name, upper case
    uint8_t attrib;
    uint16_t wr_time; // DOS packed: hours << 11 | minutes << 5 | seconds / 2
    uint16_t wr_date; // DOS packed: (year - 1980) << 9 | month << 5 | day
    uint32_t size;
    // The matches not yet returned, last first.
    struct Match {
        std::string name, host;
        uint8_t attrib;
        uint16_t wr_time, wr_date;
        uint32_t size;
    };
    std::vector<Match> pending;
};

// Searches a directory with a DOS pattern ("*.*", "C:\ICONS\*.ICN"). Normal
// files and read-only or archive ones always match; hidden, system and
// directory entries only when `attrib` has those bits; the volume label is
// never found. "." and ".." come first in every directory but the root; the
// other entries follow in byte order of their DOS names. kNoMoreFiles when
// nothing matches, kPathNotFound when the directory does not exist,
// kAccessDenied when it cannot be read. A file deleted after FindFirst is
// not returned.
Error FindFirst(const char* pattern, uint8_t attrib, FindData* find);
Error FindNext(FindData* find);

// ---- Files and directories -------------------------------------------------

// A folder the host keeps without owner write permission is write-protected,
// as a read-only drive is: nothing is created, renamed or deleted in it
// (kAccessDenied), whoever asks.
// Whether `path` names an entry in such a folder (or in a drive folder so
// kept): a write there is DOS's write-protect error, not a refusal.
bool WriteProtected(const char* path);

// Renames or moves a file or directory on one drive; the new name must not
// exist (kAccessDenied), except as another spelling of the same name.
Error Rename(const char* from, const char* to);
Error Delete(const char* path); // a file; a read-only one is refused
Error MakeDir(const char* path);
// An empty directory that is not the current directory of its drive.
Error RemoveDir(const char* path);

// Read-only is the host file's owner write permission; hidden, system and
// archive are kept in the host file's extended attribute user.DOSATTRIB, so
// setting them fails (kAccessDenied) where the file system has none.
// Directories report kDirectory; setting attributes of a directory may pass
// kDirectory along, as what it already is.
Error GetAttributes(const char* path, uint8_t* attrib);
Error SetAttributes(const char* path, uint8_t attrib);

// What tells one version of a file's contents from another, finer than
// DOS's size, date and time: the file's identity on the host and the host's
// change time, which every write and every file put in its place moves on.
// `settled` is false while the host's coarse clock has not passed that
// change time yet: a write in the same tick may leave the stamp as it is,
// so what was read of such a file is to be read again next time.
struct FileStamp {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t changed_sec = 0;
    long changed_nsec = 0;
    bool settled = false;
    bool SameVersion(const FileStamp& o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               changed_sec == o.changed_sec && changed_nsec == o.changed_nsec;
    }
};
// The stamp of the file `path` names, found as Open finds it: hidden and
// system files too. kFileNotFound for a directory or a device.
Error GetFileStamp(const char* path, FileStamp* stamp);
// Opens for reading, as Open does, the file `path` names. Where the last
// GetFileStamp of `path` found a plain file that is still the version
// `stamp` tells, that file is opened without looking it up again.
Error OpenStamped(const char* path, const FileStamp& stamp, int* handle);
// From now on a file's stamp looked at again is kept by the host's notices
// of changes in the folders on its way, where they can be had, rather than
// by looking at the file each time. For a program that looks at the same
// stamps over and over (the launcher's icons at every redraw), once it
// does: watching a folder first costs the host about a look at each of its
// entries, which a program that looks once should not pay.
void WatchStamps();

// DOS's canonical form of a path: drive, "\", upper case, "." and ".."
// worked out, existing components by their DOS names ("C:\DOC\NOTES.TXT").
// The last component need not exist.
Error FullPath(const char* path, std::string* full);
// The same form made from the path alone, as int 21h function 60h
// (TRUENAME) makes it: no component need exist.
Error CanonicalPath(const char* path, std::string* full);

// ---- Drives ----------------------------------------------------------------

// Drive numbers: 0 is A:.
int GetDrive();
Error SetDrive(int drive); // kInvalidDrive when no folder is mounted there
// Changes the current directory of the drive the path names (not the
// current drive), as DOS's CD does.
Error ChangeDir(const char* path);
// The current directory of a drive with its drive: "C:\" or "C:\DOC\SUB".
Error GetCurrentDir(int drive, std::string* path);
Error GetDiskFree(int drive, uint64_t* free_bytes, uint64_t* total_bytes);

// ---- Breaks ----------------------------------------------------------------

// DOS's look for a break, at the points where DOS looks: Ctrl+Break's flag
// (set by DOS's int 1Bh handler, taken with the 0000h the keyboard left at
// the head of the ring), or a Ctrl+C at the head of the keyboard ring
// (taken). Whether either was there.
bool CheckBreak();

// ---- Date and time ---------------------------------------------------------

struct DateTime {
    uint16_t year;
    uint8_t month, day; // 1-12, 1-31
    uint8_t weekday;    // 0 = Sunday
    uint8_t hour, minute, second;
};
// The machine's local date and time (a run with a fixed clock sees that).
DateTime GetDateTime();

// Sets the machine's clock, which every program of the palmtop sees from
// then on; kInvalidFunction for a date or time that does not exist (DOS
// takes years 1980 to 2099).
Error SetDateTime(const DateTime& when);

// ---- Programs --------------------------------------------------------------

// The command word of a command line, as the command interpreter takes it:
// behind blanks, ",", ";", "=" and the "@" of a batch line, up to a blank
// or one of "+/<>|,;="; *rest gets what follows it.
std::string_view CommandWord(std::string_view line, std::string_view* rest);

// The command interpreter's internal commands, which it runs itself
// whatever files the drives hold.
inline constexpr std::string_view kInternalCommands[] = {
    "BREAK", "CALL",  "CD",    "CHDIR", "CLS",    "COPY", "CTTY",   "DATE", "DEL",
    "DIR",   "ECHO",  "ERASE", "EXIT",  "FOR",    "GOTO", "IF",     "LH",   "LOADHIGH",
    "MD",    "MKDIR", "PATH",  "PAUSE", "PROMPT", "RD",   "REM",    "REN",  "RENAME",
    "RMDIR", "SET",   "SHIFT", "TIME",  "TYPE",   "VER",  "VERIFY", "VOL",
};
inline constexpr size_t kInternalCommandCount =
    sizeof kInternalCommands / sizeof kInternalCommands[0];
// The internal command a command word names, in any case: its index in
// kInternalCommands, or -1. As COMMAND.COM reads it, the name may run into
// its first argument ("CD\DOC", "cd..", "ECHO."); *joined then tells so.
int InternalCommand(std::string_view word, bool* joined);
// Whether a command word is a drive letter and a colon ("D:"), which
// alone on its line makes that drive the current one.
bool DriveWord(std::string_view word);

enum class ProgramKind { kNone, kProgram, kBatch };
// The file a command word names, found as the command interpreter finds it:
// a word with an extension names a .COM, .EXE or .BAT file only; without
// one, .COM, .EXE and .BAT are tried in that order in each folder. A word
// with a drive or folder is looked for there only, any other in `folder`
// (the current directory when empty) and then in each folder of `search`,
// a PATH value. *found gets the file's full DOS path.
ProgramKind FindProgram(std::string_view name, std::string_view search, std::string_view folder,
                        std::string* found);

// The DOS environment this program was started with, "NAME=value" each.
// It travels apart from the host's environment (under a prefix no host
// loader or C library reads), so it reaches only palmtop programs.
std::vector<std::string> Environment();
// The value of the DOS variable `name` this program was started with, null
// when it has none.
const char* Variable(const char* name);

// Starts a DOS program without waiting: `program` is a DOS path to a host
// executable (an ELF file or a "#!" script), usually a symbolic link to an
// installed binary, which may lead outside the drive. A host program runs
// only when it is one of the palmtop's own programs or lies in a folder the
// user's configuration names, and is marked executable (kAccessDenied
// otherwise). Its argv[0] is the program's full DOS path, then the command
// tail split at blanks; its DOS environment is `env` ("NAME=value" strings
// ending with a null pointer; null: this program's own), beside the host's
// own variables of the run and no other host variable; its
// working directory the host folder of the current drive's current
// directory. It runs in a process group of its own, led by *pid.
// A file that is no host program fails with kInvalidFormat.
Error Spawn(const char* program, const char* tail, const char* const* env, int* pid);
// Waits for a program Spawn started; its exit status is the errorlevel (a
// program ended by a signal gives 128 plus the signal number, and one that
// crashed, by any signal but SIGKILL, is named on the runner's standard
// error).
Error Wait(int pid, int* errorlevel);
// Ends a program Spawn started, with its whole process group.
Error End(int pid);
// Spawn and Wait.
Error Exec(const char* program, const char* tail, const char* const* env, int* errorlevel);

} // namespace dos
