#include "app/help.h"

#include "app/textfile.h"
#include "toolkit/lograph/lograph.h"
#include "toolkit/misc/keyboard.h"
#include "toolkit/misc/msgbox.h"
#include "toolkit/win/win.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace kestrel {
namespace {

constexpr char kHelpFile[] = "kestrel.hlp";
constexpr uint16_t kWinStyle = 0x52; // 2-pixel frame, shadow, save-under
constexpr int kHelpX1 = 20, kHelpY1 = 20, kHelpX2 = 620, kHelpY2 = 180;
constexpr int kPageRows = 12;
constexpr size_t kRowChars = 79;
// Longer lines are not read further; none of a help file should come near.
constexpr size_t kLineMax = 64 * kRowChars;
// Rows at (5, 5), 10 pixels apart, in the window's 10 x 11 font. The
// client area is 597 pixels wide: a row shows its first 59 characters, so
// that it stays inside the frame and no longer row of another page is left
// standing beside a shorter one.
constexpr int kRowX = 5, kRowY = 5, kRowStep = 10;
constexpr size_t kShownChars = 59;
constexpr int kHintX = 40, kHintY = 135;
constexpr int kRuleOpaque = 8;

constexpr uint16_t kUp = 0x4800, kPgUp = 0x4900, kMinus = 0x0C2D;
constexpr uint16_t kDown = 0x5000, kPgDn = 0x5100, kPlus = 0x0D2B;

// The About box: 437 pixels of client area in the 10 x 11 font.
constexpr int kAboutX1 = 100, kAboutY1 = 70, kAboutX2 = 540, kAboutY2 = 130;
constexpr int kCharWidth = 10;
struct AboutLine {
    int y;
    const char* text;
};
constexpr AboutLine kAbout[] = {
    {5, "Kestrel V1.3 (c) 2026 the Kestrel authors"},
    {15, "Menu launcher and file explorer"},
    {32, "Windows and dialogs: the Palmtop Toolkit"},
};

// The help window while the viewer runs.
PALWIN* pWin = nullptr;

// Where each page of the help file seen so far begins: the line that holds
// the page's first row, by its offset and its own first row. A page is
// read from there, so paging costs the same deep in a long file as at its
// start. The first page, where every viewing starts, is read from the top
// and starts the index afresh, as does another length of the file, so a
// help file changed since is read as it is now.
struct PageStart {
    int64_t offset;
    int row;
};
struct PageIndex {
    int64_t size = -1;
    std::vector<PageStart> pages; // pages[p] holds row p * kPageRows
};
PageIndex index;

} // namespace

bool HelpRows(int first, std::vector<std::string>* rows) {
    rows->clear();
    TextFile file;
    if (!file.OpenRead(kHelpFile)) return false;
    const int64_t size = file.Size();
    if (size < 0 || size != index.size || first < kPageRows) index = PageIndex{size, {{0, 0}}};
    // Reading starts at the last known page at or before the first row.
    const size_t known =
        std::min(static_cast<size_t>(std::max(first, 0) / kPageRows), index.pages.size() - 1);
    if (!file.SeekTo(index.pages[known].offset)) return false;
    int row = index.pages[known].row;
    std::string line;
    for (int64_t at_line = file.Tell();
         rows->size() < kPageRows && at_line >= 0 && file.ReadLine(line, kLineMax);
         at_line = file.Tell()) {
        // An empty line is one empty row.
        const int line_rows =
            std::max<int>(1, static_cast<int>((line.size() + kRowChars - 1) / kRowChars));
        while (index.pages.size() * kPageRows < static_cast<size_t>(row + line_rows))
            index.pages.push_back({at_line, row});
        size_t at = 0;
        do {
            if (row++ >= first) rows->push_back(line.substr(at, kRowChars));
            at += kRowChars;
        } while (at < line.size() && rows->size() < kPageRows);
    }
    return true;
}

void DisplayHelpPage(int i) {
    std::vector<std::string> rows;
    if (!HelpRows(i, &rows)) return;
    SetRule(kRuleOpaque);
    const std::string clear(kShownChars, ' ');
    for (int r = 0; r < kPageRows; ++r)
        WinText(pWin, kRowX, kRowStep * r + kRowY, clear.c_str());
    for (size_t r = 0; r < rows.size(); ++r)
        WinText(pWin, kRowX, kRowStep * static_cast<int>(r) + kRowY,
                rows[r].substr(0, kShownChars).c_str());
}

void DisplayHelp() {
    {
        TextFile probe;
        if (!probe.OpenRead(kHelpFile)) {
            MsgBox("Help", "Help file not found", nullptr, "OK");
            return;
        }
    }
    pWin = OpenWin(kWinStyle, kHelpX1, kHelpY1, kHelpX2, kHelpY2, "Help");
    if (!pWin) return;
    // The window leaves its font, colour 1 and the exclusive-or rule.
    WinText(pWin, kHintX, kHintY, "Use cursur up/down to scroll; any other key to exit");
    int i = 0;
    for (;;) {
        DisplayHelpPage(i);
        const uint16_t key = GetKey();
        if (key == kUp || key == kPgUp || key == kMinus)
            i = std::max(0, i - kPageRows);
        else if (key == kDown || key == kPgDn || key == kPlus)
            i += kPageRows;
        else
            break;
    }
    CloseWin(pWin);
    pWin = nullptr;
}

void DisplayAbout() {
    PALWIN* w = OpenWin(kWinStyle, kAboutX1, kAboutY1, kAboutX2, kAboutY2, "About");
    if (!w) return;
    for (const AboutLine& line : kAbout)
        WinText(w, (w->Width - kCharWidth * static_cast<int>(std::strlen(line.text))) / 2, line.y,
                line.text);
    GetKey();
    CloseWin(w);
}

} // namespace kestrel
