#include "app/textfile.h"

#include "platform/dos/dos.h"

namespace kestrel {
namespace {

// The new version of file `name` while it is written: in the same
// directory, so it can be renamed over the old one, with the extension
// "$$$" of DOS's scratch files.
std::string ScratchName(std::string_view name) {
    const size_t last = name.find_last_of("\\/:");
    const size_t start = last == std::string_view::npos ? 0 : last + 1;
    const size_t dot = name.find('.', start);
    const std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
    // A file that is itself named so gets another scratch name.
    return std::string(name.substr(0, dot)) + (ext == "$$$" ? ".$$1" : ".$$$");
}

} // namespace

TextFile::~TextFile() {
    if (!temp_.empty()) {
        Drop();
        return;
    }
    if (!fresh_.empty()) failed_ = true; // overwritten and never finished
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
    temp_ = ScratchName(name);
    if (dos::Open(temp_.c_str(), dos::kCreate | dos::kText, &handle_) != dos::kOk) {
        temp_.clear();
        return false;
    }
    target_ = name;
    return true;
}

bool TextFile::Overwrite(const char* name) {
    Close();
    failed_ = false;
    // Deleted, not truncated: file systems write a truncated file through
    // at once to save its old contents, which are worth nothing here.
    dos::Delete(name);
    if (dos::Open(name, dos::kCreate | dos::kText, &handle_) != dos::kOk) return false;
    fresh_ = name;
    return true;
}

bool TextFile::ReadLine(std::string& line, size_t max) {
    line.clear();
    if (handle_ < 0) return false;
    char piece[128];
    bool any = false;
    // DOS hands a long line over in pieces; only the last ends with "\n".
    while (dos::ReadLine(handle_, piece, sizeof piece) == dos::kOk) {
        any = true;
        std::string_view text = piece;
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
    if (!temp_.empty() && dos::Commit(handle_) != dos::kOk) failed_ = true;
    if (dos::Close(handle_) != dos::kOk) failed_ = true;
    handle_ = -1;
    if (failed_ && !fresh_.empty()) dos::Delete(fresh_.c_str());
    fresh_.clear();
    if (temp_.empty()) return !failed_;
    if (failed_ || dos::Replace(temp_.c_str(), target_.c_str()) != dos::kOk) {
        Drop();
        return false;
    }
    temp_.clear();
    return true;
}

void TextFile::Drop() {
    if (handle_ >= 0) dos::Close(handle_);
    handle_ = -1;
    dos::Delete(temp_.c_str());
    temp_.clear();
    failed_ = true;
}

} // namespace kestrel
