// The internal commands that work on drives, directories and files.
#include "platform/dos/dos.h"
#include "platform/shell/interpreter.h"
#include "platform/shell/lineedit.h"
#include "platform/shell/text.h"

#include <cstdarg>
#include <cstdio>

namespace shell {
namespace {

constexpr const char* kMissingParameter = "Required parameter missing\r\n";
constexpr const char* kFileNotFound = "File not found\r\n";
constexpr char kCtrlZ = '\x1a';

// The words of a command's arguments and the letters of its switches
// ("*.TXT/W /b" gives *.TXT and "WB").
void ParseArgs(std::string_view args, std::vector<std::string>* words, std::string* switches) {
    size_t i = 0;
    while (i < args.size()) {
        char c = args[i];
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (c == '/') {
            if (i + 1 < args.size()) *switches += static_cast<char>(std::toupper(args[i + 1]));
            i += 2;
        } else {
            size_t end = std::min(args.find_first_of(" \t/", i), args.size());
            words->emplace_back(args.substr(i, end - i));
            i = end;
        }
    }
}

// Splits a path into its directory part (with its "\" or ":") and its name.
void SplitPath(std::string_view path, std::string* dir, std::string* name) {
    size_t cut = path.find_last_of("\\/:");
    cut = cut == std::string_view::npos ? 0 : cut + 1;
    *dir = std::string(path.substr(0, cut));
    *name = std::string(path.substr(cut));
}

bool HasWildcards(std::string_view s) {
    return s.find_first_of("*?") != std::string_view::npos;
}

bool IsDirectory(const std::string& path) {
    uint8_t attrib;
    return dos::GetAttributes(path.c_str(), &attrib) == dos::kOk && (attrib & dos::kDirectory);
}

// A file pattern for a command argument: a directory stands for all its
// files, as does a bare drive.
std::string FilesOf(std::string pattern) {
    char last = pattern.empty() ? ':' : pattern.back();
    if (last == '\\' || last == '/' || last == ':') return pattern + "*.*";
    if (IsDirectory(pattern)) return pattern + "\\*.*";
    return pattern;
}

// The names of the files a pattern matches, in find-first order.
dos::Error Matches(const std::string& pattern, uint8_t attrib, std::vector<dos::FindData>* found) {
    dos::FindData find;
    dos::Error e = dos::FindFirst(pattern.c_str(), attrib, &find);
    while (e == dos::kOk) {
        // Each result without the search's pending matches, which stay with
        // the search: copying them at every match would cost the square of
        // the folder's size.
        std::vector<dos::FindData::Match> pending = std::move(find.pending);
        find.pending.clear();
        found->push_back(find);
        find.pending = std::move(pending);
        e = dos::FindNext(&find);
    }
    return found->empty() ? e : dos::kOk;
}

// A name made from a pattern of another name, as REN and COPY make them:
// "?" takes the character at its place, "*" the rest of the part.
std::string MapName(std::string_view name, std::string_view pattern) {
    auto split = [](std::string_view s, std::string_view* base, std::string_view* ext) {
        size_t dot = s.find('.');
        *base = s.substr(0, dot);
        *ext = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
    };
    auto map = [](std::string_view from, std::string_view pat) {
        std::string out;
        for (size_t i = 0; i < pat.size(); ++i) {
            if (pat[i] == '*') {
                if (i < from.size()) out += from.substr(i);
                break;
            }
            if (pat[i] != '?')
                out += pat[i];
            else if (i < from.size())
                out += from[i];
        }
        return out;
    };
    std::string_view base, ext, pbase, pext;
    split(name, &base, &ext);
    split(pattern, &pbase, &pext);
    std::string result = map(base, pbase);
    std::string extension = map(ext, pext);
    return extension.empty() ? result : result + "." + extension;
}

dos::Error CopyFile(const std::string& from, const std::string& to, bool append) {
    int in, out;
    if (dos::Error e = dos::Open(from.c_str(), dos::kRead, &in)) return e;
    if (dos::Error e = dos::Open(to.c_str(), append ? dos::kAppend : dos::kCreate, &out)) {
        dos::Close(in);
        return e;
    }
    char buffer[4096];
    dos::Error e = dos::kOk;
    for (size_t got = 0; e == dos::kOk;) {
        e = dos::Read(in, buffer, sizeof buffer, &got);
        if (e != dos::kOk || got == 0) break;
        e = dos::Write(out, buffer, got);
    }
    dos::Close(in);
    dos::Close(out);
    return e;
}

__attribute__((format(printf, 1, 2))) std::string Printf(const char* format, ...) {
    char text[96];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

} // namespace

void Interpreter::Cd(std::string_view args) {
    std::string_view rest;
    std::string word(FirstWord(args, &rest));
    std::string cwd;
    if (word.empty() || (word.size() == 2 && word[1] == ':')) {
        int drive = word.empty() ? dos::GetDrive() : std::toupper(word[0]) - 'A';
        if (dos::GetCurrentDir(drive, &cwd) != dos::kOk) return Say(kInvalidDriveText);
        return Say(cwd + "\r\n");
    }
    dos::Error e = dos::ChangeDir(word.c_str());
    if (e == dos::kInvalidDrive)
        Say(kInvalidDriveText);
    else if (e != dos::kOk)
        Say("Invalid directory\r\n");
}

// DIR lists in find-first order, which is the order of the DOS names.
void Interpreter::Dir(std::string_view args) {
    std::vector<std::string> words;
    std::string switches;
    ParseArgs(args, &words, &switches);
    bool wide = false, bare = false;
    for (char s : switches) {
        if (s == 'W')
            wide = true;
        else if (s == 'B')
            bare = true;
        else
            return Say(std::string("Invalid switch - /") + s + "\r\n");
    }
    std::string pattern = FilesOf(words.empty() ? "*.*" : words[0]);
    std::string dir, name;
    SplitPath(pattern, &dir, &name);
    // "DIR NAME" means NAME.*, as in DOS.
    if (name.find('.') == std::string::npos) pattern += ".*";

    char drive = dir.size() >= 2 && dir[1] == ':' ? static_cast<char>(std::toupper(dir[0]))
                                                  : static_cast<char>('A' + dos::GetDrive());
    std::string full;
    dos::Error where = dos::FullPath((dir + ".").c_str(), &full);
    if (where == dos::kInvalidDrive) return Say(kInvalidDriveText);
    if (!bare) {
        Say(std::string("\r\n Volume in drive ") + drive + " has no label\r\n");
        if (where == dos::kOk) Say(" Directory of " + full + "\r\n\r\n");
    }
    std::vector<dos::FindData> found;
    if (where != dos::kOk || Matches(pattern, dos::kDirectory, &found) != dos::kOk)
        return Say(kFileNotFound);

    uint64_t bytes = 0;
    int column = 0;
    for (const dos::FindData& f : found) {
        std::string_view n = f.name;
        bool is_dir = f.attrib & dos::kDirectory;
        bool dots = n == "." || n == "..";
        if (!is_dir) bytes += f.size;
        size_t dot = dots ? std::string_view::npos : n.find('.');
        std::string base(n.substr(0, dot));
        std::string ext(dot == std::string_view::npos ? "" : n.substr(dot + 1));
        if (bare) {
            if (!dots) Say(std::string(n) + "\r\n");
        } else if (wide) {
            Say(Printf("%-16s", (is_dir ? "[" + std::string(n) + "]" : std::string(n)).c_str()));
            if (++column % 5 == 0) Say("\r\n");
        } else {
            int hour = f.wr_time >> 11, minute = f.wr_time >> 5 & 0x3F;
            std::string size = is_dir ? " <DIR>    " : Printf("%10u", f.size);
            Say(Printf("%-8s %-3s%s %02u-%02u-%02u  %2d:%02d%c\r\n", base.c_str(), ext.c_str(),
                       size.c_str(), f.wr_date >> 5 & 0x0F, f.wr_date & 0x1F,
                       ((f.wr_date >> 9) + 80) % 100, hour % 12 == 0 ? 12 : hour % 12, minute,
                       hour < 12 ? 'a' : 'p'));
        }
    }
    if (bare) return;
    if (wide && column % 5 != 0) Say("\r\n");
    uint64_t free_bytes = 0, total = 0;
    dos::GetDiskFree(drive - 'A', &free_bytes, &total);
    Say(Printf("%9zu file(s)%11llu bytes\r\n", found.size(),
               static_cast<unsigned long long>(bytes)));
    Say(Printf("%28llu bytes free\r\n", static_cast<unsigned long long>(free_bytes)));
}

void Interpreter::Type(std::string_view args) {
    std::string_view rest;
    std::string file(FirstWord(args, &rest));
    if (file.empty()) return Say(kMissingParameter);
    int handle;
    dos::Error e = dos::Open(file.c_str(), dos::kRead, &handle);
    if (e == dos::kFileNotFound || e == dos::kPathNotFound) return Say(kFileNotFound);
    if (e != dos::kOk) return Say(std::string(dos::ErrorText(e)) + "\r\n");
    char buffer[4096];
    size_t got = 0;
    while (dos::Read(handle, buffer, sizeof buffer, &got) == dos::kOk && got > 0) {
        std::string_view text(buffer, got);
        size_t end = text.find(kCtrlZ);
        Say(text.substr(0, end));
        if (end != std::string_view::npos) break;
    }
    dos::Close(handle);
}

// COPY SOURCE [TARGET]: files to a directory, to names made from a
// pattern, or several files into one.
void Interpreter::Copy(std::string_view args) {
    std::vector<std::string> words;
    std::string switches;
    ParseArgs(args, &words, &switches);
    for (char s : switches)
        if (s != 'A' && s != 'B' && s != 'V')
            return Say(std::string("Invalid switch - /") + s + "\r\n");
    if (words.empty()) return Say(kMissingParameter);

    std::string source = FilesOf(words[0]);
    std::string from_dir, from_name;
    SplitPath(source, &from_dir, &from_name);
    std::vector<dos::FindData> found;
    if (Matches(source, 0, &found) != dos::kOk) {
        Say(kFileNotFound);
        return Say(Printf("%9d file(s) copied\r\n", 0));
    }
    std::string to_dir, to_name;
    if (words.size() > 1) {
        std::string target = words[1];
        if (IsDirectory(target) && target.back() != '\\' && target.back() != ':') target += "\\";
        SplitPath(target, &to_dir, &to_name);
    }
    bool into_one = !to_name.empty() && !HasWildcards(to_name);
    int copied = 0;
    for (const dos::FindData& f : found) {
        std::string from = from_dir + f.name;
        std::string to =
            to_dir + (to_name.empty() ? std::string(f.name) : MapName(f.name, to_name));
        if (HasWildcards(from_name)) Say(from + "\r\n");
        std::string full_from, full_to;
        if (dos::FullPath(from.c_str(), &full_from) == dos::kOk &&
            dos::FullPath(to.c_str(), &full_to) == dos::kOk && full_from == full_to) {
            Say("File cannot be copied onto itself\r\n");
            continue;
        }
        if (dos::Error e = CopyFile(from, to, into_one && copied > 0)) {
            Say(std::string(dos::ErrorText(e)) + "\r\n");
            break;
        }
        ++copied;
    }
    Say(Printf("%9d file(s) copied\r\n", copied));
}

void Interpreter::Del(std::string_view args) {
    std::vector<std::string> words;
    std::string switches;
    ParseArgs(args, &words, &switches);
    if (words.empty()) return Say(kMissingParameter);
    std::string pattern = FilesOf(words[0]);
    std::string dir, name;
    SplitPath(pattern, &dir, &name);
    if (name == "*.*" || name == "????????.???") {
        Say("All files in directory will be deleted!\r\nAre you sure (Y/N)?");
        char answer;
        do
            answer = static_cast<char>(std::toupper(ReadKey(out_) & 0xFF));
        while (answer != 'Y' && answer != 'N');
        Say(std::string(1, answer) + "\r\n");
        if (answer == 'N') return;
    }
    std::vector<dos::FindData> found;
    if (Matches(pattern, 0, &found) != dos::kOk) return Say(kFileNotFound);
    for (const dos::FindData& f : found)
        if (dos::Delete((dir + f.name).c_str()) != dos::kOk) Say("Access denied\r\n");
}

void Interpreter::Ren(std::string_view args) {
    std::vector<std::string> words;
    std::string switches;
    ParseArgs(args, &words, &switches);
    if (words.size() < 2) return Say("Invalid number of parameters\r\n");
    if (words[1].find_first_of("\\/:") != std::string::npos) return Say("Invalid parameter\r\n");
    std::string dir, name;
    SplitPath(words[0], &dir, &name);
    std::vector<dos::FindData> found;
    bool failed = Matches(words[0], 0, &found) != dos::kOk;
    for (const dos::FindData& f : found)
        failed |= dos::Rename((dir + f.name).c_str(), (dir + MapName(f.name, words[1])).c_str()) !=
                  dos::kOk;
    if (failed) Say("Duplicate file name or file not found\r\n");
}

void Interpreter::Md(std::string_view args) {
    std::string_view rest;
    std::string dir(FirstWord(args, &rest));
    if (dir.empty()) return Say(kMissingParameter);
    if (dos::MakeDir(dir.c_str()) != dos::kOk) Say("Unable to create directory\r\n");
}

void Interpreter::Rd(std::string_view args) {
    std::string_view rest;
    std::string dir(FirstWord(args, &rest));
    if (dir.empty()) return Say(kMissingParameter);
    dos::Error e = dos::RemoveDir(dir.c_str());
    if (e == dos::kCurrentDirectory)
        Say("Attempt to remove current directory - " + dir + "\r\n");
    else if (e != dos::kOk)
        Say("Invalid path, not directory,\r\nor directory not empty\r\n");
}

} // namespace shell
