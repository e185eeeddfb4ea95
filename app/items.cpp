#include "app/items.h"

#include "app/directory.h"
#include "app/display.h"
#include "app/editing.h"
#include "app/entries.h"
#include "app/menudlg.h"
#include "app/menufile.h"
#include "toolkit/dialog/dialog.h"
#include "toolkit/higraph/higraph.h"
#include "toolkit/misc/msgbox.h"

#include <cstring>

namespace kestrel {

namespace {

void Read(bool draw) {
    // Without `draw` the caller draws the list at once, so a list read is
    // only laid out here; an empty one is drawn all the same.
    auto show = [draw] { items >= 0 && !draw ? SetLayout(0) : SetDisplay(0); };
    const int16_t before = sel;
    items = -1;
    sel = -1;
    top = 0;
    if (extmode()) {
        ShowFKeys(KeyExtLabels);
        if (!LoadExtTable(datafile))
            MsgBox("Info", "Extension file %s not found.|You max create a new one.", nullptr, "OK",
                   datafile);
        show();
        return;
    }
    const size_t n = std::strlen(datafile);
    if (n > 0 && datafile[n - 1] == '\\') return ReadDirectory(before);
    ShowFKeys(KeyLabels);
    if (!LoadMenu(datafile)) {
        SetDisplay(0);
        MsgBox("Info", "Data file %s not found.|You may create a new one.", nullptr, "OK",
               datafile);
    }
    show();
}

} // namespace

void ReadItems() {
    Read(true);
}

void ReadItemsToRedraw() {
    Read(false);
}

void WriteItems() {
    if (extmode()) {
        if (!SaveExtTable(datafile)) {
            MsgBox("Save", "Error creating %s", nullptr, "OK", datafile);
            return;
        }
    } else if (menumode() && !SaveMenu(datafile)) {
        MsgBox("Save", "Error creating output file.|     Check file name.", nullptr, "OK");
        return;
    }
    modified = 0;
}

void SetFilename() {
    if (!FitsInputBox(datafile, "Name")) return;
    char name[kLongName];
    CopyText(name, datafile);
    ShowFKeys(MenuKeyLabels);
    // The name goes in as an argument, so a "%" in it is only a character.
    if (MsgBox("Name", "Enter new file name: |%s", name, nullptr, InputRoom(datafile).c_str()) ==
        DR_ACCEPT) {
        CopyText(datafile, name);
        modified = 1;
    }
    ShowFKeys(KeyLabels);
}

} // namespace kestrel
