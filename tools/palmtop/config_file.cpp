#include "tools/palmtop/config_file.h"
#include "tools/palmtop/plain_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

namespace fs = std::filesystem;

namespace palmtop {
namespace {

// A configuration file is a few lines; anything larger is no such file.
constexpr size_t kMostBytes = 64 * 1024;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// The key and value of a "key = value" line; none for a blank line or a
// comment; `bad` for any other line.
struct Line {
    bool setting = false, bad = false;
    std::string key, value;
};
Line Parse(std::string_view text) {
    Line line;
    text = Trim(text);
    if (text.empty() || text.front() == '#') return line;
    const size_t eq = text.find('=');
    line.bad = eq == std::string_view::npos || Trim(text.substr(0, eq)).empty();
    line.setting = !line.bad;
    if (line.setting) {
        line.key = Trim(text.substr(0, eq));
        line.value = Trim(text.substr(eq + 1));
    }
    return line;
}

// The lines of a text, without their line ends (LF or CR LF).
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        at = end + 1;
    }
    return lines;
}

// The file's text; none when it does not exist. Read with the plain calls:
// the runner starts before every run, and the C++ streams would set up
// their locales first.
bool ReadText(const std::string& path, std::optional<std::string>* text, std::string* error) {
    text->reset();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 && errno == ENOENT) return true;
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<size_t>(st.st_size) > kMostBytes) {
        *error = path + ": " +
                 (fd < 0                ? std::strerror(errno)
                  : S_ISREG(st.st_mode) ? "too large for a configuration file"
                                        : "not a plain file");
        if (fd >= 0) close(fd);
        return false;
    }
    std::string bytes;
    const bool read_whole = ReadAll(fd, &bytes);
    const int read_errno = errno;
    close(fd);
    if (!read_whole) {
        *error = path + ": " + std::strerror(read_errno);
        return false;
    }
    *text = std::move(bytes);
    return true;
}

// What a setting sets: the same key, a drive by its letter, and the hint
// line whichever way it is named.
std::string Identity(const std::string& key, const std::string& value) {
    if (key == "no-hints") return "hints";
    if (key == "host-programs") return key + " " + value; // one line a folder
    if (key == "drive" && !value.empty())
        return "drive " + std::string(1, static_cast<char>(
                                             std::toupper(static_cast<unsigned char>(value[0]))));
    return key;
}

// Writes the whole text beside the file and puts it in its place.
bool WriteText(const std::string& path, const std::string& text, std::string* error) {
    std::error_code ec;
    const fs::path file(path);
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    const std::string fresh = path + ".new";
    const int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = fresh + ": " + std::strerror(errno);
        return false;
    }
    int failed = 0;
    for (size_t at = 0; !failed && at < text.size();) {
        const ssize_t n = write(fd, text.data() + at, text.size() - at);
        if (n > 0) at += static_cast<size_t>(n);
        if (n < 0 && errno != EINTR) failed = errno;
    }
    if (close(fd) != 0 && !failed) failed = errno;
    if (!failed && rename(fresh.c_str(), path.c_str()) != 0) failed = errno;
    if (!failed) return true;
    *error = path + ": " + std::strerror(failed);
    unlink(fresh.c_str());
    return false;
}

} // namespace

std::string ConfigPath() {
    if (const char* named = std::getenv("PALMTOP_CONFIG"); named && *named) return named;
    // The XDG rule: a relative XDG_CONFIG_HOME is no setting.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return std::string(config) + "/palmtop/palmtop.conf";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config/palmtop/palmtop.conf";
    return "";
}

bool ReadConfig(const std::string& path, std::vector<Setting>* settings, std::string* error) {
    settings->clear();
    std::optional<std::string> text;
    if (path.empty()) return true;
    if (!ReadText(path, &text, error)) return false;
    if (!text) return true;
    const std::vector<std::string> lines = Lines(*text);
    for (size_t i = 0; i < lines.size(); ++i) {
        Line line = Parse(lines[i]);
        const std::string where = path + ":" + std::to_string(i + 1) + ": ";
        if (line.bad) {
            *error = where + "not a 'key = value' line: '" + lines[i] + "'";
            return false;
        }
        if (!line.setting) continue;
        if (!IsOption(line.key)) {
            *error = where + "unknown key '" + line.key + "' (see palmtop(1))";
            return false;
        }
        if (!InFile(line.key)) {
            *error = where + "'" + line.key + "' is for one run: give --" + line.key +
                     " on the command line";
            return false;
        }
        // A folder is taken as it stands: relative to nothing the file
        // knows of, it has to be absolute, or start at the home folder.
        std::string folder;
        size_t from = std::string::npos;
        if (line.key == "root" || line.key == "host-programs") from = 0;
        if (line.key == "drive" && line.value.size() >= 2 && line.value[1] == '=') from = 2;
        if (from != std::string::npos) {
            folder = line.value.substr(from);
            const char* home = std::getenv("HOME");
            if ((folder == "~" || folder.rfind("~/", 0) == 0) && home && *home)
                folder = home + folder.substr(1);
            if (!folder.empty() && folder.front() != '/') {
                *error = where + line.key + " '" + line.value +
                         "': the folder must be absolute (/... or ~/...)";
                return false;
            }
            line.value = line.value.substr(0, from) + folder;
        }
        settings->push_back({line.key, line.value, line.key, where});
    }
    return true;
}

bool Remember(const std::string& path, const std::vector<Setting>& given, std::string* error) {
    if (path.empty()) {
        *error = "no configuration file: set HOME, XDG_CONFIG_HOME or PALMTOP_CONFIG";
        return false;
    }
    std::optional<std::string> text;
    if (!ReadText(path, &text, error)) return false;
    // The last of the settings of one key wins, as on the command line.
    std::vector<Setting> settings;
    for (const Setting& s : given) {
        std::erase_if(settings, [&](const Setting& earlier) {
            return Identity(earlier.name, earlier.value) == Identity(s.name, s.value);
        });
        settings.push_back(s);
    }
    std::vector<bool> written(settings.size(), false);
    std::string out;
    auto put = [&](const Setting& s) { out += s.name + " = " + s.value + "\n"; };
    for (const std::string& kept : text ? Lines(*text) : std::vector<std::string>{}) {
        const Line line = Parse(kept);
        bool replaced = false;
        for (size_t i = 0; i < settings.size() && line.setting; ++i)
            if (Identity(line.key, line.value) == Identity(settings[i].name, settings[i].value)) {
                // Its first line takes the new value; a later one would undo it.
                if (!written[i]) put(settings[i]);
                written[i] = replaced = true;
            }
        if (!replaced) out += kept + "\n";
    }
    for (size_t i = 0; i < settings.size(); ++i)
        if (!written[i]) put(settings[i]);
    return WriteText(path, out, error);
}

} // namespace palmtop
