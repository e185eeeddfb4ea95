// The launcher's text files (menu files, the extension table, batch files):
// lines end with CR LF when written; CR LF or LF end a line when read. All
// file access of the launcher goes through here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel {

class TextFile {
  public:
    TextFile() = default;
    // A file being written and not closed is dropped: after Create the old
    // one stays, after Overwrite there is none.
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    bool OpenRead(const char* name);
    // Starts a new file that takes the place of `name` (or becomes it) only
    // when Close succeeds; a full disk or a write-protected drive on the way
    // leaves the old file as it was.
    bool Create(const char* name);
    // Writes `name` anew in its own place, for the files the launcher makes
    // for every launch (batch files): no scratch copy, no wait for the disk;
    // an old file is written over and cut to the new text's length on Close.
    // A file that could not be written completely is deleted on Close.
    bool Overwrite(const char* name);

    // The next line without its line break, cut to `max` characters; the
    // rest of a longer line is skipped, so it never reads as a line of its
    // own. False at the end of the file.
    bool ReadLine(std::string& line, size_t max);

    // Where the next line starts, for coming back to it with SeekTo; -1
    // when the file cannot tell. Size is the file's length, -1 likewise.
    int64_t Tell() const;
    bool SeekTo(int64_t offset);
    int64_t Size() const;

    // Writes `text` with every "\n" as CR LF.
    void Write(std::string_view text);
    // After Create: writes the new file through to the disk and puts it in
    // place of the old one. False when the file could not be written
    // completely; the old file is then untouched and the new one gone.
    bool Close();

  private:
    int handle_ = -1;
    bool failed_ = false;
    std::string target_; // the file a scratch file being written will replace
    std::string fresh_;  // the file being overwritten
};

} // namespace kestrel
