// Batch files as COMMAND.COM runs them: the file is opened anew and read
// from the saved offset before every line, so a program that rewrites the
// file while it runs changes what comes next, exactly as under DOS.
#pragma once

#include "platform/shell/environment.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// Where batch files are read from.
class BatchSource {
  public:
    virtual ~BatchSource() = default;
    // Opens the file anew and reads up to `size` bytes at `offset`; false
    // when the file cannot be opened.
    virtual bool ReadAt(const std::string& path, uint64_t offset, char* buffer, size_t size,
                        size_t* got) = 0;
};

// The characters DOS keeps of a command line.
inline constexpr size_t kMaxLine = 127;

// One running batch file.
struct BatchFile {
    std::string path;              // its full DOS path
    uint64_t offset = 0;           // where its next line starts
    std::vector<std::string> args; // %0 (the name as it was given), %1, ...
    size_t shift = 0;              // how often SHIFT moved the arguments
    bool echo_before = true;       // the ECHO state to restore when it ends
};

enum class LineStatus { kLine, kEnd, kMissing };

// Reads the line at the file's offset and moves the offset past it. CR LF
// and LF end a line, a last line without a line end is a line too, a
// Ctrl+Z ends the file, and characters past kMaxLine are dropped.
LineStatus NextLine(BatchSource& source, BatchFile& batch, std::string* line);

// Moves the offset behind the first line ":LABEL" of the file. Labels
// compare in upper case on their first 8 characters. False when none.
bool GotoLabel(BatchSource& source, BatchFile& batch, std::string_view label);

// Whether a line is a label line, which a running batch file skips.
bool IsLabel(std::string_view line);

// A batch line with its % references replaced: %% is a %, %0 to %9 the
// arguments (after SHIFT), %NAME% the variable's value (nothing when it is
// not set). A % without a closing one is dropped, as DOS drops it.
std::string ExpandLine(std::string_view line, const BatchFile& batch, const Environment& env);

// Splits an argument text at DOS's delimiters: blanks, tabs, ",", ";", "=".
std::vector<std::string> SplitArguments(std::string_view text);

} // namespace shell
