#include "app/directory.h"

#include "app/display.h"
#include "app/entries.h"
#include "app/items.h"
#include "app/launch.h"
#include "app/mainloop.h"
#include "app/menudlg.h"
#include "app/menufile.h"
#include "platform/dos/dos.h"
#include "toolkit/dialog/dialog.h"
#include "toolkit/higraph/higraph.h"
#include "toolkit/misc/msgbox.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace kestrel {
namespace {

constexpr uint8_t kEveryEntry = 0xFF; // find-first mask: hidden, system, directories too
constexpr int kSizeDigit = 8;         // the size's last digit, blank for a directory
constexpr int kAttribs = 5;
// Attribute bits by their place in the attribute text.
constexpr uint8_t kAttribBits[kAttribs] = {dos::kDirectory, dos::kReadOnly, dos::kHidden,
                                           dos::kSystem, dos::kArchive};
constexpr char kAttribLetters[] = "drhsa";
static_assert(sizeof kAttribLetters == kAttribs + 1);

// The Properties dialog's check boxes are items 1 to 4, in the order of the
// attribute text's places 1 to 4.
constexpr int kFirstBox = 1;
constexpr int kPropsX = (640 - 282) / 2, kPropsY = (200 - 98) / 2;

bool IsDirectory(int i) {
    return p[i][0] == 'd';
}

// Entry i from one directory entry: the name (files in lower case), the
// size, date and time text and the attribute text.
void StoreEntry(int i, const dos::FindData& found) {
    CopyText(t[i], found.name);
    LowerCase(t[i]);
    char text[64];
    std::snprintf(text, sizeof text, "%9lu   %02u.%02u.%02u %02u:%02u",
                  static_cast<unsigned long>(found.size), found.wr_date & 0x1Fu,
                  (found.wr_date >> 5) & 0x0Fu, (1980u + (found.wr_date >> 9)) % 100,
                  found.wr_time >> 11, (found.wr_time >> 5) & 0x3Fu);
    CopyText(d[i], text);
    GenAttrib(found.attrib, p[i]);
    if (IsDirectory(i)) {
        d[i][kSizeDigit] = ' ';
        UpperCase(t[i]);
    }
    k[i] = 0;
    f[i] = 0;
}

// The listing selects the program file of menu entry `entry`: its text up
// to the first space, in upper case as DOS gives names.
void PreselectProgram(int entry) {
    std::string program = p[entry];
    program = program.substr(0, program.find(' '));
    UpperCase(program.data());
    CopyText(lastfile, program);
}

// The menu to go back to. Someone who started the launcher on a directory
// by hand gave none: the default menu then, never a directory, which would
// only lead back here.
void KeepReturnFile() {
    const size_t n = std::strlen(old_file);
    if (n == 0 || old_file[n - 1] == '\\') CopyText(old_file, kDefaultMenu);
}

// The listed directory as DOS resolves it, for the title: "C:\\..\\DOC\\"
// lists C:\\DOC\\ and says so. A path that does not resolve stays as given.
std::string ResolvedListPath() {
    std::string path = datafile;
    if (path.size() > 1 && path.back() == '\\' && path[path.size() - 2] != ':') path.pop_back();
    std::string full;
    if (dos::FullPath(path.c_str(), &full) != dos::kOk) return datafile;
    if (full.back() != '\\') full += '\\';
    return full;
}

std::string SelectedPath() {
    return std::string(datafile) + t[sel];
}

// The accepted Properties dialog: a changed name renames the entry (a
// change of case counts), changed attributes are set on the entry by its
// name after that.
void SetProps(int16_t attrib) {
    char name[kTextSize];
    GetDlgItem(&Properties, 0, 0, name);
    if (std::strcmp(name, t[sel]) != 0) {
        const std::string from = SelectedPath();
        const std::string to = std::string(datafile) + name;
        // A name, not a path: no folder, drive or wildcard in it, so the
        // entry never moves out of the folder listed.
        if (std::strpbrk(name, "\\/:*?") != nullptr ||
            dos::Rename(from.c_str(), to.c_str()) != dos::kOk)
            MsgBox("Properties", "Error renaming |%s| to %s", nullptr, "OK", from.c_str(),
                   to.c_str());
        else
            CopyText(t[sel], name);
    }
    char text[kAttribs + 1];
    GenAttrib(attrib, text);
    if (std::strcmp(text, p[sel]) == 0) return;
    const std::string path = SelectedPath();
    if (dos::SetAttributes(path.c_str(), static_cast<uint8_t>(attrib)) != dos::kOk)
        MsgBox("Properties", "Error modifying attributes|for %s", nullptr, "OK", path.c_str());
    else
        CopyText(p[sel], text);
}

} // namespace

void GenAttrib(int16_t attrib, char* l) {
    for (int i = 0; i < kAttribs; ++i)
        l[i] = attrib & kAttribBits[i] ? kAttribLetters[i] : '.';
    l[kAttribs] = '\0';
}

bool PathFits(std::string_view path, size_t size, const char* caption) {
    if (path.size() < size) return true;
    const std::string text(path);
    MsgBox(caption, "Path too long:|%s", nullptr, "OK", text.c_str());
    return false;
}

void ReadDirectory(int16_t before) {
    ShowFKeys(KeyFileLabels);
    if (menumode()) {
        old_mode = dispmode;
        CopyText(old_file, lastfile);
        old_sel = before;
        dispmode = static_cast<int16_t>(-((dispmode - 1) % 3 + 1));
        SetDisplay(0);
        lastfile[0] = '\0';
        if (key == kKeyF7 && before >= 0) PreselectProgram(before);
    }
    KeepReturnFile();
    dos::FindData found;
    const std::string pattern = std::string(datafile) + "*.*";
    if (dos::FindFirst(pattern.c_str(), kEveryEntry, &found) != dos::kOk) return ReturnMenu();
    bool rest = false;
    do {
        if (items == kSlots - 1) {
            rest = true;
            break;
        }
        ++items;
        if (std::strcmp(found.name, lastfile) == 0) sel = items;
        StoreEntry(items, found);
    } while (dos::FindNext(&found) == dos::kOk);
    if (rest)
        MsgBox("Kestrel", "Directory contains more than %i files.|The rest is ignored.", nullptr,
               "OK", kSlots - 1);
    SortItems();
    CopyText(ftitle, "Directory " + ResolvedListPath());
    if (sel < 0) sel = 0;
    SetDisplay(0);
    SetTitle(ftitle);
}

void JumpDir() {
    if (sel < 0 || d[sel][0] == '\0' || !SaveBeforeLeaving()) return;
    OpenList(JoinPath(d[sel], ""));
}

void ReturnMenu() {
    if (extmode() && !SaveBeforeLeaving()) return;
    KeepReturnFile();
    CopyText(lastfile, datafile);
    CopyText(datafile, old_file);
    dispmode = static_cast<int16_t>(-dispmode);
    if (dispmode > 10) dispmode -= 10;
    if (old_mode >= 4 && old_mode <= 6)
        dispmode += 3;
    else if (old_mode >= 7 && old_mode <= 9)
        dispmode += 6;
    ReadItems();
}

void DeleteFile() {
    if (sel < 0) return;
    const std::string path = SelectedPath();
    if (MsgBox("Delete", "Do you want to delete %s ?", nullptr, "! Yes [F10]| No [F8]",
               path.c_str()) != 0)
        return;
    const bool dir = IsDirectory(sel);
    // "." and ".." name the listed directory and its parent, which DOS does
    // not remove by those names.
    const bool dots = std::strcmp(t[sel], ".") == 0 || std::strcmp(t[sel], "..") == 0;
    const dos::Error e = dots  ? dos::kAccessDenied
                         : dir ? dos::RemoveDir(path.c_str())
                               : dos::Delete(path.c_str());
    if (e != dos::kOk) {
        if (dir)
            MsgBox("Delete", "Could not delete %s.|Directory must be empty and unprotected",
                   nullptr, "OK", path.c_str());
        else
            MsgBox("Delete", "Could not delete %s.|Check file protection", nullptr, "OK",
                   path.c_str());
        return;
    }
    const int16_t was = sel;
    ReadItems();
    // A root directory left without entries has led back to the menu.
    if (!filemode()) return;
    sel = was < items ? was : items;
    SetDisplay(0);
}

void EditProps() {
    if (sel < 0) return;
    ShowFKeys(MenuKeyLabels);
    InitDialog(&Properties);
    SetDlgItem(&Properties, 0, 0, t[sel]);
    for (int b = 1; b < kAttribs; ++b)
        SetDlgItem(&Properties, kFirstBox + b - 1, 1, DlgVal(p[sel][b] != '.'));
    ShowDialog(&Properties, kPropsX, kPropsY, kPropsCaption);
    if (HandleDialog(&Properties, nullptr) == DR_ACCEPT) {
        int16_t attrib = IsDirectory(sel) ? dos::kDirectory : 0;
        for (int b = 1; b < kAttribs; ++b) {
            int16_t set = 0;
            GetDlgItem(&Properties, kFirstBox + b - 1, 0, &set);
            if (set) attrib = static_cast<int16_t>(attrib | kAttribBits[b]);
        }
        SetProps(attrib);
    }
    CloseDialog(&Properties);
    ShowFKeys(KeyFileLabels);
    ShowSel();
}

} // namespace kestrel
