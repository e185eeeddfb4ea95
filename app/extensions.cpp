#include "app/extensions.h"

#include "app/batch.h"
#include "app/directory.h"
#include "app/display.h"
#include "app/entries.h"
#include "app/items.h"
#include "app/launch.h"
#include "app/menudlg.h"
#include "app/menufile.h"
#include "app/textfile.h"
#include "toolkit/dialog/dialog.h"
#include "toolkit/higraph/higraph.h"
#include "toolkit/misc/msgbox.h"

#include <string>
#include <string_view>

namespace kestrel {
namespace {

// The name that was selected when extension mode was entered.
char last_item[kTextSize];

constexpr int kExtX = (640 - 418) / 2, kExtY = (200 - 58) / 2;
// Only extensions of up to three characters can be found: the "=" must be
// among a line's first four characters.
constexpr size_t kExtensionField = 4;

// The text behind the last "." of `name`, a dot as last character not
// counting; false when there is none.
bool FileExtension(std::string_view name, std::string* ext) {
    if (name.empty()) return false;
    const size_t dot = name.substr(0, name.size() - 1).rfind('.');
    if (dot == std::string_view::npos) return false;
    *ext = name.substr(dot + 1);
    UpperCase(ext->data());
    return true;
}

// The command of the table's first line for `ext`.
enum class Lookup { NoTable, NotFound, Found };
Lookup FindCommand(const char* ext, std::string* command) {
    TextFile table;
    if (!table.OpenRead(kExtFile)) return Lookup::NoTable;
    std::string line;
    while (table.ReadLine(line, kMaxLine)) {
        const size_t eq = line.substr(0, kExtensionField).find('=');
        if (eq == std::string::npos) continue;
        std::string own = line.substr(0, eq);
        UpperCase(own.data());
        if (own == ext) {
            *command = line.substr(eq + 1);
            return Lookup::Found;
        }
    }
    return Lookup::NotFound;
}

// Enter on a directory entry of the listing.
void EnterDirectory() {
    const std::string_view name = t[sel];
    if (name == ".") return;
    const std::string_view path = datafile;
    if (name == "..") {
        const size_t cut = path.substr(0, path.size() - 1).rfind('\\');
        if (cut == std::string_view::npos) return;
        std::string left(path.substr(cut + 1));
        left.pop_back(); // its trailing backslash
        CopyText(lastfile, left);
        datafile[cut + 1] = '\0';
    } else {
        const std::string inner = std::string(path) + std::string(name) + "\\";
        if (!PathFits(inner, sizeof datafile, "Exec")) return;
        CopyText(datafile, inner);
        lastfile[0] = '\0';
    }
    ReadItems();
}

} // namespace

void SwitchExtensions() {
    if (filemode()) {
        dispmode = static_cast<int16_t>(dispmode - 10);
        CopyText(lastfile, datafile);
        CopyText(last_item, sel >= 0 ? t[sel] : "");
        CopyText(datafile, kExtFile);
    } else if (extmode()) {
        if (!SaveBeforeLeaving()) return;
        dispmode = static_cast<int16_t>(dispmode + 10);
        CopyText(datafile, lastfile);
        CopyText(lastfile, last_item);
        UpperCase(lastfile);
    } else {
        return;
    }
    ReadItems();
}

int EditExt() {
    InitDialog(&Extension);
    SetDlgItem(&Extension, 0, 0, t[sel]);
    SetDlgItem(&Extension, 1, 0, p[sel]);
    ShowDialog(&Extension, kExtX, kExtY, kEditCaption);
    int result = 0;
    if (HandleDialog(&Extension, nullptr) == DR_ACCEPT) {
        GetDlgItem(&Extension, 0, 0, t[sel]);
        GetDlgItem(&Extension, 1, 0, p[sel]);
        modified = 1;
        result = 1;
    }
    CloseDialog(&Extension);
    ShowFKeys(KeyExtLabels);
    ShowSel();
    return result;
}

void ExecFile() {
    if (!filemode() || sel < 0) return;
    if (p[sel][0] == 'd') return EnterDirectory();
    std::string ext;
    if (!FileExtension(t[sel], &ext)) {
        MsgBox("Exec", "%s has no extension.", nullptr, "OK", t[sel]);
        return;
    }
    StartFile(ext.c_str());
}

void StartFile(const char* ext) {
    if (!filemode() || sel < 0) return;
    std::string command;
    switch (FindCommand(ext, &command)) {
    case Lookup::NoTable: MsgBox("Exec", "Error opening KST_EXT.DAT", nullptr, "OK"); return;
    case Lookup::NotFound: MsgBox("Exec", "Extension %s not found", nullptr, "OK", ext); return;
    case Lookup::Found: break;
    }
    std::string missing;
    const std::string text = FileBatch(sel, command, &missing);
    if (SaidMissing(missing)) return;
    Launch(text);
}

} // namespace kestrel
