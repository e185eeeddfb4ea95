// The internal commands that work on drives, directories and files.
#include "platform/dos/dos.h"
#include "platform/dos/names.h"
#include "platform/shell/interpreter.h"
#include "platform/shell/lineedit.h"
#include "platform/shell/text.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace shell {
namespace {

constexpr const char* kMissingParameter = "Required parameter missing\r\n";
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

// Copies the open `in` to the end of the open `out`, and closes `in`. A
// text copy (/A) stops at the first Ctrl+Z of the source, as DOS's text
// copies do.
dos::Error CopyOpen(int in, int out, bool text) {
    char buffer[4096];
    dos::Error e = dos::kOk;
    for (size_t got = 0; e == dos::kOk;) {
        e = dos::Read(in, buffer, sizeof buffer, &got);
        if (e != dos::kOk || got == 0) break;
        const char* end =
            text ? static_cast<const char*>(std::memchr(buffer, kCtrlZ, got)) : nullptr;
        e = dos::Write(out, buffer, end ? static_cast<size_t>(end - buffer) : got);
        if (end) break;
    }
    dos::Close(in);
    return e;
}

// Copies `from` to the end of the open `out`.
dos::Error CopyInto(const std::string& from, int out, bool text) {
    int in;
    if (dos::Error e = dos::Open(from.c_str(), dos::kRead, &in)) return e;
    return CopyOpen(in, out, text);
}

// Opens a copy's target; `onto_first`: the first source is the target
// (COPY A+B), which the others are added to, after its text in a text copy.
dos::Error OpenTarget(const std::string& to, bool onto_first, bool text, int* out) {
    if (!onto_first) return dos::Open(to.c_str(), dos::kCreate, out);
    if (dos::Error e = dos::Open(to.c_str(), dos::kReadWrite, out)) return e;
    int64_t end = 0;
    dos::Seek(*out, 0, dos::kFromEnd, &end);
    if (text) {
        // Where the text ends: at its first Ctrl+Z, if it has one.
        dos::Seek(*out, 0, dos::kFromStart);
        char buffer[4096];
        size_t got = 0;
        for (int64_t at = 0; dos::Read(*out, buffer, sizeof buffer, &got) == dos::kOk && got;
             at += static_cast<int64_t>(got)) {
            if (const void* z = std::memchr(buffer, kCtrlZ, got)) {
                end = at + (static_cast<const char*>(z) - buffer);
                break;
            }
        }
    }
    return dos::Seek(*out, end, dos::kFromStart);
}

// COPY's words: the sources joined by "+", then the target; /A and /B
// count for the file before them and all after, until the next switch.
struct CopyName {
    std::string name;
    char mode = 0; // 'A', 'B', or 0 when no switch said
};

bool ParseCopy(std::string_view args, std::vector<CopyName>* sources, CopyName* target,
               std::string* bad_switch) {
    std::vector<CopyName> words;
    std::vector<bool> joined; // whether a "+" joins the word to the one before
    bool plus = false;
    char mode = 0;
    size_t i = 0;
    while (i < args.size()) {
        const char c = args[i];
        if (c == ' ' || c == '\t' || c == ',' || c == ';') {
            ++i;
        } else if (c == '+') {
            plus = true;
            ++i;
        } else if (c == '/') {
            const char s = i + 1 < args.size() ? static_cast<char>(std::toupper(args[i + 1])) : 0;
            if (s != 'A' && s != 'B' && s != 'V') {
                *bad_switch = std::string(1, s);
                return false;
            }
            if (s != 'V') {
                mode = s;
                if (!words.empty()) words.back().mode = s;
            }
            i += 2;
        } else {
            const size_t end = std::min(args.find_first_of(" \t,;+/", i), args.size());
            words.push_back({std::string(args.substr(i, end - i)), mode});
            joined.push_back(plus && words.size() > 1);
            plus = false;
            i = end;
        }
    }
    size_t n = 0;
    while (n < words.size() && (n == 0 || joined[n]))
        sources->push_back(words[n++]);
    if (n < words.size()) *target = words[n];
    return true;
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

namespace {

// DIR's switches: /W /B /P /S /L, /A with the attributes a file must have
// (or, after "-", not have), /O with the sort keys (N E S D G, "-" reverses
// one). A switch after "-" (/-P) takes back one that DIRCMD gave.
struct DirOptions {
    bool wide = false, bare = false, pause = false, sub = false, lower = false;
    bool all = false;         // /A: hidden and system files too
    std::string want, refuse; // attribute letters of /A
    std::string order;        // sort keys of /O, lower case when reversed
};

bool ParseDirSwitches(std::string_view text, std::vector<std::string>* words, DirOptions* o,
                      char* bad) {
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == ',' || c == ';') {
            ++i;
            continue;
        }
        if (c != '/') {
            const size_t end = std::min(text.find_first_of(" \t,;/", i), text.size());
            words->emplace_back(text.substr(i, end - i));
            i = end;
            continue;
        }
        ++i;
        const bool off = i < text.size() && text[i] == '-';
        if (off) ++i;
        const char letter = i < text.size() ? static_cast<char>(std::toupper(text[i])) : ' ';
        ++i;
        if (i < text.size() && text[i] == ':') ++i;
        const size_t end = std::min(text.find_first_of(" \t,;/", i), text.size());
        const std::string value = Upper(text.substr(i, end - i));
        i = end;
        switch (letter) {
        case 'W': o->wide = !off; break;
        case 'B': o->bare = !off; break;
        case 'P': o->pause = !off; break;
        case 'S': o->sub = !off; break;
        case 'L': o->lower = !off; break;
        case 'A':
            o->all = !off;
            o->want.clear();
            o->refuse.clear();
            for (size_t k = 0; k < value.size(); ++k) {
                const bool minus = value[k] == '-';
                if (minus && ++k == value.size()) break;
                if (std::string_view("DHSRA").find(value[k]) == std::string_view::npos) {
                    *bad = 'A';
                    return false;
                }
                (minus ? o->refuse : o->want) += value[k];
            }
            break;
        case 'O': {
            o->order.clear();
            if (off) break;
            for (size_t k = 0; k < value.size(); ++k) {
                const bool minus = value[k] == '-';
                if (minus && ++k == value.size()) break;
                if (std::string_view("NESDG").find(value[k]) == std::string_view::npos) {
                    *bad = 'O';
                    return false;
                }
                o->order += minus ? static_cast<char>(std::tolower(value[k])) : value[k];
            }
            if (o->order.empty()) o->order = "GN"; // /O alone: by name, folders first
            break;
        }
        default: *bad = letter; return false;
        }
    }
    return true;
}

bool HasAttributes(const dos::FindData& f, const DirOptions& o) {
    auto has = [&f](char letter) {
        switch (letter) {
        case 'D': return (f.attrib & dos::kDirectory) != 0;
        case 'H': return (f.attrib & dos::kHidden) != 0;
        case 'S': return (f.attrib & dos::kSystem) != 0;
        case 'R': return (f.attrib & dos::kReadOnly) != 0;
        default: return (f.attrib & dos::kArchive) != 0;
        }
    };
    return std::all_of(o.want.begin(), o.want.end(), has) &&
           std::none_of(o.refuse.begin(), o.refuse.end(), has);
}

// A listed name's base and extension; "." and ".." are all base.
std::pair<std::string_view, std::string_view> NameParts(std::string_view name) {
    const size_t dot = name == "." || name == ".." ? std::string_view::npos : name.find('.');
    return {name.substr(0, dot), dot == std::string_view::npos ? "" : name.substr(dot + 1)};
}

// Compares two entries by /O's keys in turn; < 0 when a comes first.
int Compare(const dos::FindData& a, const dos::FindData& b, const std::string& order) {
    for (char key : order) {
        int c = 0;
        switch (std::toupper(key)) {
        case 'N': c = NameParts(a.name).first.compare(NameParts(b.name).first); break;
        case 'E': c = NameParts(a.name).second.compare(NameParts(b.name).second); break;
        case 'S': c = a.size < b.size ? -1 : a.size > b.size; break;
        case 'D': {
            const uint32_t ta = uint32_t{a.wr_date} << 16 | a.wr_time;
            const uint32_t tb = uint32_t{b.wr_date} << 16 | b.wr_time;
            c = ta < tb ? -1 : ta > tb;
            break;
        }
        default: // G: folders first
            c = static_cast<int>((b.attrib & dos::kDirectory) != 0) -
                static_cast<int>((a.attrib & dos::kDirectory) != 0);
            break;
        }
        if (std::islower(static_cast<unsigned char>(key))) c = -c;
        if (c != 0) return c;
    }
    return 0;
}

// What DIR says, a line at a time; with /P a screen of 23 lines, then a
// key, then the folder it goes on in.
class DirPages {
  public:
    DirPages(Output& out, bool pause) : out_(out), pause_(pause) {}
    void Say(const std::string& text) { out_.Write(text); }
    void Line(const std::string& text) {
        Say(text);
        if (!pause_ || text.find('\n') == std::string::npos) return;
        lines_ += static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        if (lines_ < 23) return;
        lines_ = 0;
        Say("Press any key to continue . . .");
        ReadKey(out_);
        Say("\r\n\r\n(continuing " + folder + ")\r\n");
    }
    std::string folder; // the folder being listed

  private:
    Output& out_;
    bool pause_;
    int lines_ = 0;
};

std::string Shown(const DirOptions& o, std::string text) {
    return o.lower ? dos::Lower(text) : text;
}

// The entries of one folder DIR lists: those matching the name with the
// attributes /A asks for, in /O's order.
std::vector<dos::FindData> Listed(const std::string& prefix, const std::string& name,
                                  const DirOptions& o) {
    const uint8_t search = o.all ? dos::kDirectory | dos::kHidden | dos::kSystem : dos::kDirectory;
    std::vector<dos::FindData> found, listed;
    Matches(prefix + name, search, &found);
    for (const dos::FindData& f : found)
        if (HasAttributes(f, o)) listed.push_back(f);
    if (!o.order.empty())
        std::stable_sort(listed.begin(), listed.end(),
                         [&o](const auto& a, const auto& b) { return Compare(a, b, o.order) < 0; });
    return listed;
}

// /S: the folders below one, in find-first order, put next in the list of
// folders to go through (at `at`).
// The longest directory path, after "D:", that DOS keeps as a current
// directory: /S goes no deeper than CD could, so a loop of links on a
// drive ends.
constexpr size_t kFolderPathMax = 67;

void AddFoldersBelow(const std::string& prefix, const DirOptions& o, size_t at,
                     std::vector<std::string>* folders) {
    std::vector<dos::FindData> below;
    Matches(prefix + "*.*", dos::kDirectory | (o.all ? dos::kHidden | dos::kSystem : 0), &below);
    for (const dos::FindData& f : below)
        if ((f.attrib & dos::kDirectory) && std::string_view(f.name) != "." &&
            std::string_view(f.name) != ".." &&
            prefix.size() + std::strlen(f.name) - 2 <= kFolderPathMax)
            folders->insert(folders->begin() + static_cast<std::ptrdiff_t>(at++), prefix + f.name);
}

// One entry in DIR's long form: name, extension, size or <DIR>, date, time.
std::string EntryLine(const dos::FindData& f, const DirOptions& o) {
    const auto [base_part, ext_part] = NameParts(f.name);
    const std::string base = Shown(o, std::string(base_part));
    const std::string ext = Shown(o, std::string(ext_part));
    const int hour = f.wr_time >> 11, minute = f.wr_time >> 5 & 0x3F;
    const std::string size = f.attrib & dos::kDirectory ? " <DIR>    " : Printf("%10u", f.size);
    return Printf("%-8s %-3s%s %02u-%02u-%02u  %2d:%02d%c\r\n", base.c_str(), ext.c_str(),
                  size.c_str(), f.wr_date >> 5 & 0x0F, f.wr_date & 0x1F,
                  ((f.wr_date >> 9) + 80) % 100, hour % 12 == 0 ? 12 : hour % 12, minute,
                  hour < 12 ? 'a' : 'p');
}

// Lists one folder's entries as /B, /W or the long form asks; the bytes
// of its files.
uint64_t ListEntries(DirPages& pages, const std::vector<dos::FindData>& listed,
                     const std::string& prefix, const DirOptions& o) {
    uint64_t bytes = 0;
    int column = 0;
    for (const dos::FindData& f : listed) {
        const std::string_view n = f.name;
        const bool is_dir = f.attrib & dos::kDirectory;
        const bool dots = n == "." || n == "..";
        if (!is_dir) bytes += f.size;
        if (o.bare) {
            if (!dots)
                pages.Line(Shown(o, (o.sub ? prefix : std::string()) + std::string(n)) + "\r\n");
        } else if (o.wide) {
            const std::string cell =
                is_dir ? "[" + Shown(o, std::string(n)) + "]" : Shown(o, std::string(n));
            pages.Say(Printf("%-16s", cell.c_str()));
            if (++column % 5 == 0) pages.Line("\r\n");
        } else {
            pages.Line(EntryLine(f, o));
        }
    }
    if (o.wide && column % 5 != 0) pages.Line("\r\n"); // never with /B: no column was filled
    return bytes;
}

} // namespace

// DIR lists in find-first order, which is the order of the DOS names,
// unless /O sorts it. The switches in DIRCMD come first, as if typed.
void Interpreter::Dir(std::string_view args) {
    std::vector<std::string> words;
    DirOptions o;
    char bad = 0;
    std::vector<std::string> ignored;
    if (!ParseDirSwitches(env_.Get("DIRCMD"), &ignored, &o, &bad) ||
        !ParseDirSwitches(args, &words, &o, &bad))
        return Say(std::string("Invalid switch - /") + bad + "\r\n");
    std::string pattern = FilesOf(words.empty() ? "*.*" : words[0]);
    std::string dir, name;
    SplitPath(pattern, &dir, &name);
    // "DIR NAME" means NAME.*, as in DOS.
    if (name.find('.') == std::string::npos) name += ".*";

    char drive = dir.size() >= 2 && dir[1] == ':' ? static_cast<char>(std::toupper(dir[0]))
                                                  : static_cast<char>('A' + dos::GetDrive());
    std::string full;
    dos::Error where = dos::FullPath((dir + ".").c_str(), &full);
    if (where == dos::kInvalidDrive) return Say(kInvalidDriveText);
    // A drive whose folder is gone has no volume to name: only the error.
    if (where == dos::kNotReady) return Say(std::string(dos::ErrorText(where)) + "\r\n");

    DirPages pages(*out_, o.pause);
    pages.folder = full;
    if (!o.bare) pages.Line(std::string("\r\n Volume in drive ") + drive + " has no label\r\n");
    size_t files_total = 0;
    uint64_t bytes_total = 0;
    int folders_listed = 0;
    std::vector<std::string> folders{full};
    for (size_t next = 0; where == dos::kOk && next < folders.size(); ++next) {
        // Ctrl+C or Ctrl+Break ends a listing, as DOS's console output does;
        // in a batch file DOS then asks whether to end it.
        if (next > 0 && dos::CheckBreak()) {
            if (batches_.empty()) return Say("^C\r\n");
            EndBatchAsked();
            return;
        }
        pages.folder = folders[next];
        const std::string prefix = pages.folder.back() == '\\' ? pages.folder : pages.folder + "\\";
        const std::vector<dos::FindData> listed = Listed(prefix, name, o);
        if (o.sub) AddFoldersBelow(prefix, o, next + 1, &folders);
        if (listed.empty()) continue;
        ++folders_listed;
        if (!o.bare) pages.Line(" Directory of " + pages.folder + "\r\n\r\n");
        const uint64_t bytes = ListEntries(pages, listed, prefix, o);
        files_total += listed.size();
        bytes_total += bytes;
        if (o.bare) continue;
        pages.Line(Printf("%9zu file(s)%11llu bytes\r\n", listed.size(),
                          static_cast<unsigned long long>(bytes)));
        if (o.sub) pages.Line("\r\n");
    }
    if (folders_listed == 0) {
        if (!o.bare && where == dos::kOk && !o.sub)
            pages.Line(" Directory of " + full + "\r\n\r\n");
        return Say(kFileNotFoundText);
    }
    if (o.bare) return;
    if (o.sub)
        pages.Line(Printf("Total files listed:\r\n%9zu file(s)%11llu bytes\r\n", files_total,
                          static_cast<unsigned long long>(bytes_total)));
    uint64_t free_bytes = 0, total = 0;
    dos::GetDiskFree(drive - 'A', &free_bytes, &total);
    pages.Line(Printf("%28llu bytes free\r\n", static_cast<unsigned long long>(free_bytes)));
}

void Interpreter::Type(std::string_view args) {
    std::string_view rest;
    std::string file(FirstWord(args, &rest));
    if (file.empty()) return Say(kMissingParameter);
    out_->Flush(); // the file may be CON, which echoes what is typed
    int handle;
    dos::Error e = dos::Open(file.c_str(), dos::kRead, &handle);
    if (e == dos::kFileNotFound || e == dos::kPathNotFound) return Say(kFileNotFoundText);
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

namespace {

// What COPY takes: every source file with its folder and the mode (/A,
// /B or none) written after it, and the name part of the last source.
struct CopyFrom {
    std::vector<std::string> files;
    std::vector<char> modes;
    std::string last_name;
};

CopyFrom FindSources(const std::vector<CopyName>& sources) {
    CopyFrom from;
    for (const CopyName& source : sources) {
        std::string pattern = FilesOf(source.name), dir;
        SplitPath(pattern, &dir, &from.last_name);
        std::vector<dos::FindData> found;
        Matches(pattern, 0, &found);
        for (const dos::FindData& f : found) {
            from.files.push_back(dir + f.name);
            from.modes.push_back(source.mode);
        }
    }
    return from;
}

// Whether two DOS paths name one file.
bool SameFile(const std::string& a, const std::string& b) {
    std::string full_a, full_b;
    return dos::FullPath(a.c_str(), &full_a) == dos::kOk &&
           dos::FullPath(b.c_str(), &full_b) == dos::kOk && full_a == full_b;
}

std::string CopiedText(int copied) {
    return Printf("%9d file(s) copied\r\n", copied);
}

// Each source to a file of its own: in the target folder, under its own
// name or the one the target's pattern makes of it. Stops at an error.
int CopyEach(Output& out, const CopyFrom& from, const std::string& to_dir,
             const std::string& to_name, bool list, bool text_from, bool text_to) {
    int copied = 0;
    for (const std::string& file : from.files) {
        std::string_view name = std::string_view(file).substr(file.find_last_of("\\:") + 1);
        std::string to = to_dir + (to_name.empty() ? std::string(name) : MapName(name, to_name));
        if (list) out.Write(file + "\r\n");
        if (SameFile(file, to)) {
            out.Write("File cannot be copied onto itself\r\n");
            continue;
        }
        // The source first: one that cannot be read leaves no target.
        int in, handle;
        dos::Error e = dos::Open(file.c_str(), dos::kRead, &in);
        if (e == dos::kOk && (e = dos::Open(to.c_str(), dos::kCreate, &handle)) != dos::kOk)
            dos::Close(in);
        if (e == dos::kOk) {
            // A file copied on its own keeps its source's date and time, as
            // DOS's COPY does; set once the last byte is written.
            uint16_t date = 0, time = 0;
            const bool dated = dos::GetFileTime(in, &date, &time) == dos::kOk;
            e = CopyOpen(in, handle, text_from);
            if (e == dos::kOk && text_to) e = dos::Write(handle, &kCtrlZ, 1);
            if (e == dos::kOk && dated) dos::SetFileTime(handle, date, time);
            dos::Close(handle);
        }
        if (e != dos::kOk) {
            out.Write(std::string(dos::ErrorText(e)) + "\r\n");
            break;
        }
        ++copied;
    }
    return copied;
}

// All sources into one file `to`, which may be the first source itself:
// then that one is appended to. Whether a source is text is `text(mode)`.
template <typename IsText>
bool CopyCombined(Output& out, const CopyFrom& from, const std::string& to, bool list, IsText text,
                  bool text_to) {
    const bool onto_first = SameFile(from.files[0], to);
    int handle;
    // A new target is made only once its first source can be read.
    dos::Error e = dos::kOk;
    if (int in; !onto_first && (e = dos::Open(from.files[0].c_str(), dos::kRead, &in)) == dos::kOk)
        dos::Close(in);
    else if (e && list)
        out.Write(from.files[0] + "\r\n");
    if (e || (e = OpenTarget(to, onto_first, text(from.modes[0]), &handle)) != dos::kOk) {
        out.Write(std::string(dos::ErrorText(e)) + "\r\n");
        return false;
    }
    for (size_t i = 0; i < from.files.size() && e == dos::kOk; ++i) {
        if (list) out.Write(from.files[i] + "\r\n");
        if (i == 0 && onto_first) continue;
        if (SameFile(from.files[i], to)) {
            out.Write("Content of destination lost before copy\r\n");
            continue;
        }
        e = CopyInto(from.files[i], handle, text(from.modes[i]));
    }
    if (e == dos::kOk && text_to) e = dos::Write(handle, &kCtrlZ, 1);
    dos::Close(handle);
    if (e != dos::kOk) out.Write(std::string(dos::ErrorText(e)) + "\r\n");
    return e == dos::kOk;
}

} // namespace

// COPY SOURCE [TARGET]: files to a directory, to names made from a
// pattern, or several files into one: A+B (or a pattern of several files)
// into one target, or onto A when no target is given. Combining copies as
// text (/A) unless /B says otherwise: each source up to its Ctrl+Z, and a
// Ctrl+Z after the whole. A single copy is binary unless /A says so.
void Interpreter::Copy(std::string_view args) {
    std::vector<CopyName> sources;
    CopyName target;
    std::string bad;
    if (!ParseCopy(args, &sources, &target, &bad)) return Say("Invalid switch - /" + bad + "\r\n");
    if (sources.empty()) return Say(kMissingParameter);
    out_->Flush(); // a source may be CON, which echoes what is typed

    const CopyFrom from = FindSources(sources);
    if (from.files.empty()) {
        Say(kFileNotFoundText);
        return Say(CopiedText(0));
    }
    std::string to_dir, to_name;
    if (!target.name.empty()) {
        std::string name = target.name;
        if (IsDirectory(name) && name.back() != '\\' && name.back() != ':') name += "\\";
        SplitPath(name, &to_dir, &to_name);
    }
    const bool several = sources.size() > 1;
    const bool combine = several || (!to_name.empty() && !HasWildcards(to_name) &&
                                     (from.files.size() > 1 || HasWildcards(from.last_name)));
    const bool list = several || HasWildcards(from.last_name);
    auto text = [combine](char mode) { return mode == 'A' || (mode == 0 && combine); };
    if (!combine) {
        const int copied = CopyEach(*out_, from, to_dir, to_name, list, text(sources[0].mode),
                                    text(target.mode ? target.mode : sources[0].mode));
        return Say(CopiedText(copied));
    }
    // All into one: the target named, or else the first source.
    const std::string to = to_name.empty() ? from.files[0] : to_dir + to_name;
    const bool ok =
        CopyCombined(*out_, from, to, list, text, text(target.mode ? target.mode : from.modes[0]));
    Say(CopiedText(ok ? 1 : 0));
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
        do {
            if (!InputKey(&answer)) answer = 'N'; // the end of a redirected input deletes nothing
            answer = static_cast<char>(std::toupper(static_cast<unsigned char>(answer)));
        } while (answer != 'Y' && answer != 'N');
        Say(std::string(1, answer) + "\r\n");
        if (answer == 'N') return;
    }
    std::vector<dos::FindData> found;
    if (Matches(pattern, 0, &found) != dos::kOk) return Say(kFileNotFoundText);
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

// FOR %V IN (set) DO command: the command once for each item of the set,
// with %V replaced by it; an item with wildcards stands for the files it
// matches, in find-first order, each with the folder the item gives.
void Interpreter::For(std::string_view args) {
    std::string_view text = TrimLeft(args), rest;
    std::string_view var = FirstWord(text, &rest);
    if (var.size() != 2 || var[0] != '%') return Say(kSyntaxErrorText);
    std::string_view in = FirstWord(rest, &rest);
    rest = TrimLeft(rest);
    if (!SameText(in, "IN") || rest.empty() || rest[0] != '(') return Say(kSyntaxErrorText);
    const size_t close = rest.find(')');
    if (close == std::string_view::npos) return Say(kSyntaxErrorText);
    const std::vector<std::string> set = SplitArguments(rest.substr(1, close - 1));
    std::string_view command;
    if (!SameText(FirstWord(rest.substr(close + 1), &command), "DO") || Trim(command).empty())
        return Say(kSyntaxErrorText);
    command = TrimLeft(command);
    std::string_view ignored;
    if (SameText(FirstWord(command, &ignored), "FOR")) return Say("FOR cannot be nested\r\n");

    std::vector<std::string> items;
    for (const std::string& item : set) {
        if (!HasWildcards(item)) {
            items.push_back(item);
            continue;
        }
        std::string dir, name;
        SplitPath(item, &dir, &name);
        std::vector<dos::FindData> found;
        Matches(item, 0, &found);
        for (const dos::FindData& f : found)
            items.push_back(dir + f.name);
    }
    // A batch file ended while the FOR ran in it (Ctrl+C) ends the FOR too.
    const bool in_batch = !batches_.empty();
    for (const std::string& item : items) {
        if (exit_ || (in_batch && batches_.empty())) return;
        std::string line;
        for (size_t i = 0; i < command.size(); ++i) {
            if (command.compare(i, 2, var) == 0) {
                line += item;
                ++i;
            } else {
                line += command[i];
            }
        }
        // With ECHO ON each command is shown after the prompt before it runs,
        // at the prompt and in a batch file alike; "@" before it hides it.
        std::string_view run = TrimLeft(line);
        if (!run.empty() && run[0] == '@') {
            run = TrimLeft(run.substr(1));
        } else if (echo_) {
            Say("\r\n" + Prompt());
            Say(run);
            Say("\r\n");
        }
        const unsigned starts = batch_starts_;
        Execute(run);
        if (batch_starts_ == starts) continue;
        // A CALLed batch file runs to its end before the next item; one
        // started without CALL ends the FOR, as it ends its caller.
        if (!called_) return;
        RunStarted();
    }
}

} // namespace shell
