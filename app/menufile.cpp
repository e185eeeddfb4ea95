#include "app/menufile.h"

#include "app/entries.h"
#include "app/hexnum.h"
#include "app/textfile.h"

#include <cstdio>
#include <string>

namespace kestrel {
namespace {

constexpr int kEntryFields = 5;
constexpr char kNoTitle[] = "no title";
constexpr char kExtTitle[] = "Extension Table ";

void ClearEntry(int i) {
    t[i][0] = p[i][0] = d[i][0] = '\0';
    k[i] = 0;
    f[i] = 0;
}

void ReadTitleLine(TextFile& file) {
    f_def = 0;
    std::string line;
    if (!file.ReadLine(line, kMaxMenuLine)) return;
    const size_t at = line.find(static_cast<char>(sep));
    CopyText(ftitle, std::string_view(line).substr(0, at));
    if (at != std::string::npos) f_def = static_cast<int16_t>(ParseHex(line.substr(at + 1)));
}

// Splits an entry line at its first four separators into the next free
// slot; false for a line with fewer.
bool ReadEntryLine(const std::string& line, int i) {
    std::string_view field[kEntryFields];
    std::string_view rest = line;
    for (int n = 0; n < kEntryFields - 1; ++n) {
        const size_t at = rest.find(static_cast<char>(sep));
        if (at == std::string_view::npos) return false;
        field[n] = rest.substr(0, at);
        rest.remove_prefix(at + 1);
    }
    field[kEntryFields - 1] = rest;
    CopyText(p[i], field[0]);
    CopyText(d[i], field[1]);
    CopyText(t[i], field[2]);
    k[i] = ParseHex(field[3]);
    f[i] = static_cast<int16_t>(ParseHex(field[4]));
    return true;
}

// Whether entry i's directory and program name lastfile, the list just left.
bool LeadsBack(int i) {
    std::string path = JoinPath(d[i], p[i]);
    UpperCase(path.data());
    return lastfile[0] != '\0' && path == lastfile;
}

} // namespace

void SetTitle(std::string_view text) {
    std::string line = kTitlePrefix;
    line += text;
    CopyText(title, line);
}

bool LoadMenu(const char* name) {
    items = -1;
    sel = -1;
    CopyText(ftitle, kNoTitle);
    TextFile file;
    if (!file.OpenRead(name)) return false;
    ReadTitleLine(file);
    SetTitle(ftitle);
    std::string line;
    while (items < kSlots - 1 && file.ReadLine(line, kMaxMenuLine)) {
        const int i = items + 1;
        if (!ReadEntryLine(line, i)) continue;
        items = static_cast<int16_t>(i);
        if (sel < 0 && LeadsBack(i)) sel = static_cast<int16_t>(i);
    }
    if (sel < 0) sel = items >= 0 ? 0 : -1;
    if (old_sel > 0) {
        // The menu may have lost entries since it was left.
        sel = old_sel <= items ? old_sel : items;
        old_sel = 0;
    }
    return true;
}

bool LoadExtTable(const char* name) {
    items = -1;
    sel = -1;
    TextFile file;
    if (!file.OpenRead(name)) return false;
    std::string line;
    while (items < kSlots - 1 && file.ReadLine(line, kMaxLine)) {
        const size_t at = line.find('=');
        if (at == std::string::npos) continue;
        const int i = ++items;
        ClearEntry(i);
        CopyText(t[i], std::string_view(line).substr(0, at));
        UpperCase(t[i]);
        CopyText(p[i], std::string_view(line).substr(at + 1));
    }
    if (items >= 0) sel = 0;
    SetTitle(std::string(kExtTitle) + kExtFile);
    return true;
}

bool SaveMenu(const char* name) {
    TextFile file;
    if (!file.Create(name)) return false;
    char line[3 * kTextSize + 32];
    std::snprintf(line, sizeof line, "%c%x\n", sep, static_cast<uint16_t>(f_def));
    file.Write(std::string(ftitle) + line);
    for (int i = 0; i <= items; ++i) {
        std::snprintf(line, sizeof line, "%s%c%s%c%s%c%x%c%x\n", p[i], sep, d[i], sep, t[i], sep,
                      k[i], sep, static_cast<uint16_t>(f[i]));
        file.Write(line);
    }
    return file.Close();
}

bool SaveExtTable(const char* name) {
    TextFile file;
    if (!file.Create(name)) return false;
    for (int i = 0; i <= items; ++i)
        file.Write(std::string(t[i]) + "=" + p[i] + "\n");
    return file.Close();
}

void SortItems() {
    int rank[kSlots];
    for (int i = 0; i <= items; ++i) {
        rank[i] = 0;
        // Equal titles keep their order, so no two entries share a place.
        for (int j = 0; j <= items; ++j) {
            const int c = std::strcmp(t[j], t[i]);
            if (c < 0 || (c == 0 && j < i)) ++rank[i];
        }
    }
    char tt[kSlots][kTextSize], pp[kSlots][kTextSize], dd[kSlots][kTextSize];
    for (int i = 0; i <= items; ++i) {
        std::memcpy(tt[rank[i]], t[i], kTextSize);
        std::memcpy(pp[rank[i]], p[i], kTextSize);
        std::memcpy(dd[rank[i]], d[i], kTextSize);
    }
    for (int i = 0; i <= items; ++i) {
        std::memcpy(t[i], tt[i], kTextSize);
        std::memcpy(p[i], pp[i], kTextSize);
        std::memcpy(d[i], dd[i], kTextSize);
    }
    if (sel >= 0 && sel <= items) sel = static_cast<int16_t>(rank[sel]);
}

} // namespace kestrel
