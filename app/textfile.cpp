#include "app/textfile.h"

namespace kestrel {

TextFile::~TextFile() {
    Close();
}

bool TextFile::OpenRead(const char* name) {
    Close();
    file_ = std::fopen(name, "rb");
    failed_ = false;
    return file_ != nullptr;
}

bool TextFile::Create(const char* name) {
    Close();
    file_ = std::fopen(name, "wb");
    failed_ = false;
    return file_ != nullptr;
}

bool TextFile::ReadLine(std::string& line, size_t max) {
    line.clear();
    if (!file_) return false;
    int c = std::fgetc(file_);
    if (c == EOF) return false;
    for (; c != EOF && c != '\n'; c = std::fgetc(file_))
        if (line.size() < max + 1) line.push_back(static_cast<char>(c));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > max) line.resize(max);
    return true;
}

void TextFile::Write(std::string_view text) {
    if (!file_) return;
    for (char c : text) {
        if (c == '\n' && std::fputc('\r', file_) == EOF) failed_ = true;
        if (std::fputc(c, file_) == EOF) failed_ = true;
    }
}

bool TextFile::Close() {
    if (!file_) return !failed_;
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

} // namespace kestrel
