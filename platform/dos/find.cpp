#include "platform/dos/internal.h"

#include <sys/stat.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <ctime>

namespace dos {
namespace {

// A host time as DOS packs it, clamped to the years DOS can hold.
void PackTime(std::time_t t, uint16_t* date, uint16_t* time) {
    std::tm tm;
    bool known = localtime_r(&t, &tm) != nullptr;
    int year = known ? tm.tm_year + 1900 : (t < 0 ? 1970 : 9999);
    if (year < 1980) {
        *date = 1 << 5 | 1; // 1980-01-01
        *time = 0;
    } else if (year > 2107) {
        *date = 127 << 9 | 12 << 5 | 31; // 2107-12-31 23:59:58
        *time = 23 << 11 | 59 << 5 | 29;
    } else {
        *date = static_cast<uint16_t>((year - 1980) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
        *time = static_cast<uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
    }
}

FindData::Match MatchOf(std::string name, const std::string& host, const struct stat& st) {
    FindData::Match m{std::move(name), host, HostAttributes(host, st), 0, 0, 0};
    PackTime(st.st_mtime, &m.wr_date, &m.wr_time);
    if (S_ISREG(st.st_mode))
        m.size = static_cast<uint32_t>(std::min<off_t>(st.st_size, UINT32_MAX));
    return m;
}

} // namespace

Error FindFirst(const char* pattern, uint8_t attrib, FindData* find) {
    const machine::Image& image = machine::Current();
    std::string_view text = pattern;
    size_t cut = text.find_last_of("\\/");
    if (cut == std::string_view::npos && text.size() >= 2 && text[1] == ':') cut = 1;
    std::string_view folder = cut == std::string_view::npos ? "" : text.substr(0, cut + 1);
    std::string_view last = cut == std::string_view::npos ? text : text.substr(cut + 1);

    DosPath path;
    Resolved dir;
    if (Error e = ParsePath(image, folder, false, &path)) return e;
    if (Error e = Walk(image, path, Use::kData, &dir)) return e;
    if (!dir.exists || !dir.is_dir) return kPathNotFound;
    find->pending.clear();
    std::shared_ptr<const Listing> listing;
    if (Error e = ListFolder(dir.host, &listing)) return e;
    std::string wanted;
    if (!DosComponent(last, true, &wanted)) return kNoMoreFiles; // no name can match

    // Hidden, system and directory entries only when asked for; read-only
    // and archive do not matter.
    const uint8_t refused = (kHidden | kSystem | kDirectory) & ~attrib;
    std::vector<FindData::Match> found;
    auto consider = [&](const std::string& name, const std::string& host) {
        struct stat st;
        if (!MatchesPattern(wanted, name) || stat(host.c_str(), &st) != 0) return;
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return; // no DOS file
        FindData::Match m = MatchOf(name, host, st);
        if (!(m.attrib & refused)) found.push_back(std::move(m));
    };
    if (!dir.names.empty()) {
        consider(".", dir.host);
        consider("..", dir.host + "/..");
    }
    for (uint32_t i : listing->by_dos) {
        const ShortName& entry = listing->names[i];
        consider(entry.dos, dir.host + "/" + entry.host);
    }
    std::reverse(found.begin(), found.end());
    find->pending = std::move(found);
    return FindNext(find);
}

Error FindNext(FindData* find) {
    struct stat st;
    // A file deleted since the search began is no longer there to be found.
    while (!find->pending.empty() && lstat(find->pending.back().host.c_str(), &st) != 0)
        find->pending.pop_back();
    if (find->pending.empty()) return kNoMoreFiles;
    FindData::Match& m = find->pending.back();
    assert(m.name.size() < sizeof find->name);
    std::memcpy(find->name, m.name.c_str(), m.name.size() + 1);
    find->attrib = m.attrib;
    find->wr_time = m.wr_time;
    find->wr_date = m.wr_date;
    find->size = m.size;
    find->pending.pop_back();
    return kOk;
}

} // namespace dos
