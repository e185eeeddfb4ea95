#include "tools/soak/scratch.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace soak {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Menu text with "^" for the field separator 01h and "|" for CR LF.
std::string Menu(std::string text) {
    for (char& c : text)
        c = c == '^' ? '\x01' : c;
    std::string out;
    for (char c : text)
        out += c == '|' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// A 45 x 31 icon: a frame.
std::string Icon() {
    std::string icon = {1, 0, 1, 0, 45, 0, 31, 0};
    for (int y = 0; y < 31; ++y)
        for (int b = 0; b < 6; ++b)
            icon += static_cast<char>(y == 0 || y == 30 ? 0xFF : b == 0 ? 0x80 : b == 5 ? 0x08 : 0);
    return icon;
}

constexpr const char* kRecorder = "#!/bin/sh\n"
                                  "# A harmless program: it only notes how it was started.\n"
                                  "echo \"$0 $*\" >> \"${PALMTOP_MACHINE%/*}/record.log\"\n";

bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The lines of a file the launcher wrote: every one ends with CR LF.
bool Lines(std::string_view bytes, std::vector<std::string_view>* lines) {
    while (!bytes.empty()) {
        const size_t end = bytes.find("\r\n");
        if (end == std::string_view::npos) return false;
        lines->push_back(bytes.substr(0, end));
        bytes.remove_prefix(end + 2);
    }
    return true;
}

// What the launcher writes, and nothing else: a menu file, an extension
// table or one of its batch files, as it writes them.
bool LauncherFile(const std::string& path, const std::string& bytes) {
    const std::string name = Upper(fs::path(path).filename().string());
    std::vector<std::string_view> lines;
    if (!Lines(bytes, &lines)) return false;
    for (std::string_view line : lines)
        if (line.find('\n') != std::string_view::npos) return false;
    if (name == "KSEXE.BAT" || name == "KSEX1.BAT")
        return lines.size() >= 3 && lines[0] == "@echo off" && lines[1] == "cls";
    const bool table = !lines.empty() && std::all_of(lines.begin(), lines.end(), [](auto l) {
        return l.find('=') != std::string_view::npos && l.size() <= 59;
    });
    if (name == "KST_EXT.DAT" && (lines.empty() || table)) return true;
    // A menu: the title line, then at most 101 entries of five fields.
    if (lines.empty() || lines.size() > 102 || lines[0].find('\x01') == std::string_view::npos ||
        lines[0].size() > 84)
        return table;
    for (size_t i = 1; i < lines.size(); ++i)
        if (std::count(lines[i].begin(), lines[i].end(), '\x01') != 4 || lines[i].size() > 99)
            return table;
    return true;
}

bool Scratch(const std::string& path) {
    const std::string name = Upper(path);
    return EndsWith(name, ".$$$") || EndsWith(name, ".$$1");
}

bool Within(const std::string& path, const std::string& folder) {
    return path.compare(0, folder.size() + 1, folder + "/") == 0;
}

// What lies in `folder`, by paths relative to it.
Snapshot Under(const Snapshot& snap, const std::string& folder) {
    Snapshot under;
    for (auto it = snap.upper_bound(folder + "/"); it != snap.end() && Within(it->first, folder);
         ++it)
        under[it->first.substr(folder.size() + 1)] = it->second;
    return under;
}

// How many names two folders share.
int Shared(const Snapshot& a, const Snapshot& b) {
    int n = 0;
    for (const auto& [path, entry] : a)
        n += b.count(path) ? 1 : 0;
    return n;
}

// The paths of `a` that `b` lacks, leaving out those inside another such.
std::vector<std::string> Outermost(const Snapshot& a, const Snapshot& b) {
    std::vector<std::string> paths;
    for (const auto& item : a) {
        const std::string& path = item.first;
        if (b.count(path)) continue;
        // Names like "a-b" sort between "a" and "a/c": look at all so far.
        if (std::any_of(paths.begin(), paths.end(),
                        [&](const std::string& p) { return Within(path, p); }))
            continue;
        paths.push_back(path);
    }
    return paths;
}

// Compares a folder's tree before and after, `prefix` naming it in the
// findings: what the launcher may write, may change; what went, was renamed
// or got new attributes is counted in *operations; anything else is found.
void Compare(const Snapshot& before, const Snapshot& after, const std::string& prefix,
             std::vector<std::string>* found, int* operations) {
    std::vector<std::string> gone = Outermost(before, after), added = Outermost(after, before);
    for (const std::string& path : added) {
        const Entry& e = after.at(path);
        // A new name for a gone file with the same contents, or for a gone
        // folder (the one sharing most names), is a rename.
        auto renamed = gone.end();
        int best = -1;
        for (auto g = gone.begin(); g != gone.end(); ++g) {
            const Entry& was = before.at(*g);
            if (was.kind != e.kind || (e.kind != 'd' && was.contents != e.contents)) continue;
            const int shared = e.kind == 'd' ? Shared(Under(before, *g), Under(after, path)) : 0;
            if (shared > best) {
                best = shared;
                renamed = g;
            }
        }
        if (renamed != gone.end()) {
            ++*operations;
            if (e.kind == 'd')
                Compare(Under(before, *renamed), Under(after, path), prefix + path + "/", found,
                        operations);
            gone.erase(renamed);
        } else if (Scratch(path)) {
            found->push_back("the scratch file " + prefix + path + " of a save was left");
        } else if (e.kind != 'f' || !LauncherFile(path, e.contents)) {
            found->push_back(std::string(e.kind == 'd' ? "a folder " : "a file ") + prefix + path +
                             " appeared that the launcher does not write");
        }
    }
    *operations += static_cast<int>(gone.size());
    for (const auto& [path, entry] : after) {
        auto old = before.find(path);
        if (old == before.end()) continue;
        const Entry& was = old->second;
        if (was.kind != entry.kind || (was.contents != entry.contents &&
                                       (entry.kind != 'f' || !LauncherFile(path, entry.contents))))
            found->push_back(prefix + path + " was changed");
        if (was.mode != entry.mode || was.dosattrib != entry.dosattrib) ++*operations;
    }
}

} // namespace

void LayOut(const std::string& run, const Programs& programs) {
    const fs::path c = fs::path(run) / "c", outside = fs::path(run) / "outside";
    fs::create_directories(c);
    Write(outside / "secret.txt", "not for the palmtop\n");

    fs::create_directories(c / "kestrel");
    fs::create_directories(c / "bin");
    fs::create_symlink(programs.kestrel, c / "kestrel/kestrel.exe");
    fs::create_symlink(programs.kestrel, c / "bin/kestrel.exe");
    fs::create_symlink(programs.spark, c / "bin/spark.exe");
    fs::create_symlink(programs.hundred, c / "bin/100.exe");
    Write(c / "bin/note.com", kRecorder);
    fs::permissions(c / "bin/note.com", fs::perms::owner_all | fs::perms::group_read |
                                            fs::perms::group_exec | fs::perms::others_read |
                                            fs::perms::others_exec);

    // Every kind of entry: commands with and without settings, several
    // commands, a submenu, a directory, a label, an application, one that
    // does nothing; hot keys; icons in the icon layouts.
    Write(c / "kestrel/menu.dat",
          Menu("Soak menu^203|"
               "NOTE.COM one two^C:\\WORK^Record in work^0^242|"
               "NOTE.COM a;NOTE.COM b^^Two commands^2300^0|"
               "SUB.DAT^C:\\MENUS^Submenu^0^0|"
               "^C:\\WORK^Work folder^0^0|"
               ":LAST^^Jump to the last^0^0|"
               "#Filer^^Filer^0^0|"
               "#a800 b000^^Two application keys^0^0|"
               "ECHO hello^^Echo^0^20d|"
               "NOTE.COM root^C:\\^In the root^0^17f|"
               "^^Nothing at all^0^0|"
               "BIG.DAT^C:\\MENUS^A full menu^0^0|"
               "^C:\\MANY^A full folder^0^0|"
               "NOTE.COM 29 characters long!^C:\\WORK\\SUB\\ABCDEFGHIJKLMNOP^"
               "A title of 29 characters ...^0^0|"
               "NOTE.COM keep^C:\\KEEP^Last entry^1f00^0|"));
    // The most a menu holds, and a folder with more than a listing shows.
    std::string big = "Full^200|";
    for (int i = 0; i < 101; ++i)
        big += "NOTE.COM big " + std::to_string(i) + "^^Entry " + std::to_string(i) + "^0^" +
               (i % 2 ? "242" : "0") + "|";
    Write(c / "menus/big.dat", Menu(big));
    for (int i = 0; i < 105; ++i)
        Write(c / ("many/f" + std::to_string(i) + ".txt"), std::to_string(i));
    Write(c / "kestrel/kst_ext.dat",
          "TXT=NOTE.COM text %\r\nBAT=NOTE.COM batch %\r\nDAT=NOTE.COM\r\n");
    std::string help;
    for (int i = 1; i <= 30; ++i)
        help += "Help line " + std::to_string(i) + (i == 7 ? std::string(100, '-') : "") + "\r\n";
    Write(c / "kestrel/kestrel.hlp", help);
    Write(c / "kestrel/note.icn", Icon());
    Write(c / "menus/sub.dat", Menu("Submenu^0|MENU.DAT^C:\\KESTREL^Back^0^0|"
                                    "NOTE.COM sub^^In the submenu^0^200|"));

    Write(c / "work/a.txt", "a\r\n");
    Write(c / "work/b.txt", "b\r\n");
    Write(c / "work/notes.txt", "some notes\r\n");
    Write(c / "work/Long File Name.txt", "long\r\n");
    Write(c / "work/run.bat", "@echo off\r\nNOTE.COM from a batch file\r\n");
    Write(c / "work/sub/deep.txt", "deep\r\n");
    fs::create_directories(c / "work/empty");
    Write(c / "work/ro.txt", "read-only\r\n");
    chmod((c / "work/ro.txt").c_str(), 0444);
    Write(c / "work/hidden.txt", "hidden\r\n");
    setxattr((c / "work/hidden.txt").c_str(), "user.DOSATTRIB", "0x2", 3, 0); // where it can
    fs::create_symlink(outside, c / "work/out");
    fs::create_symlink(outside / "secret.txt", c / "work/secret.txt");
    Write(c / "keep/precious.txt", "keep me\r\n");
    chmod((c / "keep/precious.txt").c_str(), 0444);
    Write(c / "_dat/setup.env", std::string(12, '\0') + "\x05\x00\x02");
}

Snapshot Take(const std::string& folder) {
    Snapshot snap;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::end(it);
         it.increment(ec)) {
        const fs::path& path = it->path();
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) continue;
        Entry e{S_ISDIR(st.st_mode)   ? 'd'
                : S_ISLNK(st.st_mode) ? 'l'
                                      : 'f',
                "", static_cast<unsigned>(st.st_mode & 07777), ""};
        if (e.kind == 'l') e.contents = fs::read_symlink(path, ec).string();
        if (e.kind == 'f') e.contents = ReadAll(path);
        char value[64];
        const ssize_t n = lgetxattr(path.c_str(), "user.DOSATTRIB", value, sizeof value);
        if (n > 0) e.dosattrib.assign(value, static_cast<size_t>(n));
        snap[fs::relative(path, folder).string()] = e;
    }
    return snap;
}

std::vector<std::string> JudgeFiles(const Snapshot& before, const Snapshot& after,
                                    const Snapshot& outside_before, const Snapshot& outside_after,
                                    int removing) {
    std::vector<std::string> found;
    for (const auto& [path, entry] : outside_after) {
        auto old = outside_before.find(path);
        if (old == outside_before.end() || old->second.contents != entry.contents ||
            old->second.mode != entry.mode || old->second.dosattrib != entry.dosattrib)
            found.push_back("beside the drive, " + path + " was written");
    }
    for (const auto& [path, entry] : outside_before)
        if (!outside_after.count(path)) found.push_back("beside the drive, " + path + " went");

    int operations = 0;
    Compare(before, after, "", &found, &operations);
    if (operations > removing)
        found.push_back(std::to_string(operations) +
                        " files or folders went, were renamed or got new attributes, with " +
                        std::to_string(removing) + " keys that could ask for it");
    return found;
}

std::vector<std::string> JudgeOutput(const std::string& output) {
    // (A program of the palmtop that dies of a signal is named with
    // "died of signal": a crash, never the palmtop's own end of it.)
    static constexpr std::string_view kSigns[] = {
        "Sanitizer",        "runtime error:",       "Assertion",
        "terminate called", "Fatal error: Program", "died of signal"};
    std::vector<std::string> found;
    size_t start = 0;
    while (start < output.size() && found.size() < 8) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        const std::string_view line(output.data() + start, end - start);
        for (std::string_view sign : kSigns)
            if (line.find(sign) != std::string_view::npos) {
                found.emplace_back(line);
                break;
            }
        start = end + 1;
    }
    return found;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace soak
