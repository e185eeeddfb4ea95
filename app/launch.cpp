#include "app/launch.h"

#include "app/batch.h"
#include "app/display.h"
#include "app/entries.h"
#include "app/items.h"
#include "app/keybuf.h"
#include "toolkit/misc/msgbox.h"
#include "toolkit/misc/palinit.h"

#include <cstdlib>
#include <string>

namespace kestrel {
namespace {

constexpr char kBatchError[] = "Error creating batch file";

void WriteOrDie(const std::string& text) {
    if (!WriteBatch(text)) FatalExit(kBatchError, 1);
}

void StuffBatchName() {
    keystuff((std::string(batchfile) + "\r").c_str());
}

void JumpToLabel() {
    std::string label = p[sel] + 1;
    UpperCase(label.data());
    for (int i = 0; i <= items; ++i) {
        if (i == sel) continue;
        std::string head = std::string(t[i]).substr(0, label.size());
        UpperCase(head.data());
        if (head == label) {
            sel = static_cast<int16_t>(i);
            SetDisplay(0);
            return;
        }
    }
}

} // namespace

void OpenList(const std::string& path) {
    CopyText(lastfile, datafile);
    UpperCase(lastfile);
    CopyText(datafile, path);
    ReadItems();
}

bool SaveBeforeLeaving() {
    if (modified == 1) WriteItems();
    return modified != 1;
}

void ExecItem() {
    if (sel < 0 || extmode() || (p[sel][0] == '\0' && d[sel][0] == '\0')) return;
    if (!SaveBeforeLeaving()) return;
    if (p[sel][0] == ':') return JumpToLabel();
    if (p[sel][0] == '\0') return OpenList(JoinPath(d[sel], ""));
    UpperCase(p[sel]);
    if (FormOf(sel) == Form::Menu) return OpenList(JoinPath(d[sel], p[sel]));
    std::string missing;
    const std::string text = EntryBatch(sel, &missing);
    if (SaidMissing(missing)) return;
    Launch(text);
}

bool SaidMissing(const std::string& word) {
    if (word.empty()) return false;
    MsgBox("Exec", "Program %s not found", nullptr, "OK", word.c_str());
    return true;
}

void Launch(const std::string& text) {
    WriteOrDie(text);
    PalDeInit(1);
    StuffBatchName();
    std::exit(1);
}

void ResetPalmtop() {
    const std::string text = ResetBatch();
    if (text.empty()) return;
    WriteOrDie(text);
    StuffBatchName();
}

} // namespace kestrel
