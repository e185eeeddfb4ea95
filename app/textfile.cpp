#include "app/textfile.h"

#include "platform/dos/dos.h"

namespace kestrel {

TextFile::~TextFile() {
    // A file being written and never finished: a scratch file is dropped
    // by closing it, an overwritten one deleted.
    if (!target_.empty() || !fresh_.empty()) failed_ = true;
    Close();
}

bool TextFile::OpenRead(const char* name) {
    Close();
    failed_ = false;
    return dos::Open(name, dos::kRead | dos::kText, &handle_) == dos::kOk;
}

bool TextFile::Create(const char* name) {
    Close();
    failed_ = false;
    if (dos::CreateScratch(name, dos::kCreate | dos::kText, &handle_) != dos::kOk) return false;
    target_ = name;
    return true;
}

bool TextFile::Overwrite(const char* name) {
    Close();
    failed_ = false;
    // Written over in place and cut to its new length on Close: a file
    // truncated first is written through to the disk at once by file
    // systems that save its old contents, which are worth nothing here,
    // and a file deleted and made anew changes its folder for every launch.
    if (dos::Open(name, dos::kReadWrite | dos::kText, &handle_) != dos::kOk &&
        dos::Open(name, dos::kCreate | dos::kText, &handle_) != dos::kOk)
        return false;
    fresh_ = name;
    return true;
}

bool TextFile::ReadLine(std::string& line, size_t max) {
    line.clear();
    if (handle_ < 0) return false;
    char piece[128];
    size_t length;
    bool any = false;
    // DOS hands a long line over in pieces; only the last ends with "\n".
    // A NUL byte stays in the line: the fields copied out of it end there,
    // and the line still ends only at its own line break.
    while (dos::ReadLine(handle_, piece, sizeof piece, &length) == dos::kOk) {
        any = true;
        std::string_view text(piece, length);
        const bool end = !text.empty() && text.back() == '\n';
        if (end) text.remove_suffix(1);
        if (line.size() < max) line += text.substr(0, max - line.size());
        if (end) break;
    }
    return any;
}

int64_t TextFile::Tell() const {
    int64_t at = -1;
    return handle_ >= 0 && dos::Seek(handle_, 0, dos::kFromCurrent, &at) == dos::kOk ? at : -1;
}

bool TextFile::SeekTo(int64_t offset) {
    return handle_ >= 0 && dos::Seek(handle_, offset, dos::kFromStart) == dos::kOk;
}

int64_t TextFile::Size() const {
    const int64_t at = Tell();
    int64_t end = -1;
    if (at < 0 || dos::Seek(handle_, 0, dos::kFromEnd, &end) != dos::kOk ||
        dos::Seek(handle_, at, dos::kFromStart) != dos::kOk)
        return -1;
    return end;
}

void TextFile::Write(std::string_view text) {
    if (handle_ < 0) return;
    size_t done = 0;
    if (dos::Write(handle_, text.data(), text.size(), &done) != dos::kOk || done != text.size())
        failed_ = true;
}

bool TextFile::Close() {
    if (handle_ < 0) return !failed_;
    if (!target_.empty()) {
        // Closing a scratch file without putting it in place drops it.
        if (failed_)
            dos::Close(handle_);
        else if (dos::CloseReplacing(handle_, target_.c_str()) != dos::kOk)
            failed_ = true;
        target_.clear();
    } else {
        if (!fresh_.empty() && !failed_ && dos::Truncate(handle_) != dos::kOk) failed_ = true;
        if (dos::Close(handle_) != dos::kOk) failed_ = true;
    }
    handle_ = -1;
    if (failed_ && !fresh_.empty()) dos::Delete(fresh_.c_str());
    fresh_.clear();
    return !failed_;
}

} // namespace kestrel
