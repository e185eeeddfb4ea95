#include "app/textfile.h"

#include "platform/dos/dos.h"

namespace kestrel {

TextFile::~TextFile() {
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
    return dos::Open(name, dos::kCreate | dos::kText, &handle_) == dos::kOk;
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

void TextFile::Write(std::string_view text) {
    if (handle_ < 0) return;
    size_t done = 0;
    if (dos::Write(handle_, text.data(), text.size(), &done) != dos::kOk || done != text.size())
        failed_ = true;
}

bool TextFile::Close() {
    if (handle_ < 0) return !failed_;
    if (dos::Close(handle_) != dos::kOk) failed_ = true;
    handle_ = -1;
    return !failed_;
}

} // namespace kestrel
