// The launcher's text files (menu files, the extension table, batch files):
// lines end with CR LF when written; CR LF or LF end a line when read. All
// file access of the launcher goes through here.
#pragma once

#include <string>
#include <string_view>

namespace kestrel {

class TextFile {
  public:
    TextFile() = default;
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    bool OpenRead(const char* name);
    // Creates the file, or empties it when it exists.
    bool Create(const char* name);

    // The next line without its line break, cut to `max` characters; the
    // rest of a longer line is skipped, so it never reads as a line of its
    // own. False at the end of the file.
    bool ReadLine(std::string& line, size_t max);

    // Writes `text` with every "\n" as CR LF.
    void Write(std::string_view text);
    // False when the file could not be written completely.
    bool Close();

  private:
    int handle_ = -1;
    bool failed_ = false;
};

} // namespace kestrel
