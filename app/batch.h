// The launch batch file. The launcher never runs a program itself: it
// leaves a batch file for the command interpreter that sets the palmtop with
// spark, runs the entry's commands, restores the defaults and starts the
// launcher again on the same list and entry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel {

// What a menu entry's program text asks for (the text in upper case).
enum class Form {
    None,        // neither program nor directory
    Label,       // ":NAME": select the entry whose title begins with NAME
    Directory,   // no program, a directory: list it
    Menu,        // "X.DAT": show that menu file
    Application, // "#Filer" or "#a800": a built-in application by its key
    Commands,    // DOS command lines separated by ";"
};
// Expects the program in upper case, as ExecItem and ShowSel leave it.
Form FormOf(int entry);

// The command word of the first command line of `entry`'s commands when
// the command interpreter would find nothing to run for it (it would say
// "Bad command or file name"), looked up from the entry's directory and
// then along the PATH; "" when it is found, is an internal command or a
// drive change, or the entry holds no command lines.
std::string MissingProgram(int entry);

// The command line that opens file `entry` of the directory listing with
// the extension table's `command`: its first "%" becomes the file's path.
std::string FileCommand(int entry, std::string_view command);

// The spark line of a settings word: display, serial port, light sleep.
inline constexpr int kSparkSize = 15; // "spark g1 pw lo" and its terminator
void GenSpark(int16_t flg, char* str);

// Pieces shared by every launch batch file; each line ends with "\n".
std::string BatchHeader();
// The drive line (when the path has a drive) and the cd line that change
// to the directory holding the last component of `path`: "C:\DOC\" and
// "C:\DOC\X" give C: and cd \DOC, a file in a root directory cd \.
std::string FolderLines(std::string_view path);
// Back to the launcher's drive and directory, taken from exefile.
std::string ReturnLines();
// The batch letter of the restart line: the other batch file's.
char RestartLetter();

// The batch file that launches menu entry `entry`. `missing`, when given,
// gets what MissingProgram gives, found by the same lookups that make the
// batch file: when it is not "", there is no batch file ("").
std::string EntryBatch(int entry, std::string* missing = nullptr);
// The batch file that opens file `entry` of the directory listing with the
// extension table's `command`, whose first "%" stands for the file's full
// path; the restart line brings the listing back with the menu to return to.
// `missing` as with EntryBatch, for the command line.
std::string FileBatch(int entry, std::string_view command, std::string* missing = nullptr);
// The batch file left at the normal end: "" when f_def asks for no spark.
std::string ResetBatch();

// Writes `text` to batchfile, every line with CR LF; false when the file
// cannot be created or written.
bool WriteBatch(const std::string& text);

} // namespace kestrel
