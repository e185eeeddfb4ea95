#include "app/mainloop.h"

#include "app/arguments.h"
#include "app/directory.h"
#include "app/display.h"
#include "app/editing.h"
#include "app/entries.h"
#include "app/extensions.h"
#include "app/help.h"
#include "app/items.h"
#include "app/keybuf.h"
#include "app/launch.h"
#include "app/menudlg.h"
#include "platform/dos/dos.h"
#include "platform/machine/pc.h"
#include "toolkit/higraph/higraph.h"
#include "toolkit/misc/keyboard.h"
#include "toolkit/misc/msgbox.h"
#include "toolkit/misc/palinit.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kestrel {
namespace {

constexpr uint16_t kKeyZoom = 0xD000;
constexpr int kMenuX = 6, kMenuY = 10;

// The virtual palmtop's power-off notices (int 15h, AH=E0h): taken only
// while the loop waits for its next key, where nothing is half edited.
constexpr uint8_t kSystem = 0x15;
constexpr uint16_t kNoticesOff = 0xE000, kNoticesOn = 0xE001, kNoticeAnswer = 0xE002;
constexpr uint16_t kAnswerSaved = 1, kAnswerUnsaved = 2;

void PowerNotices(uint16_t ax, uint16_t bx = 0) {
    pc::Regs r;
    r.ax = ax;
    r.bx = bx;
    pc::Int86(kSystem, r);
}

using Action = void (*)();

// The action of one key in each list mode; null does nothing.
struct Command {
    uint16_t key;
    Action menu, directory, extension;
};

void Up() {
    MovePtr(-1);
}
void Down() {
    MovePtr(1);
}
void PageUp() {
    MovePtr(static_cast<int16_t>(-maxlin));
}
void PageDown() {
    MovePtr(maxlin);
}
void Home() {
    MovePtr(static_cast<int16_t>(-sel));
}
void End() {
    MovePtr(static_cast<int16_t>(items - sel));
}
void NextGroup() {
    SetDisplay(3);
}
void Zoom() {
    SetDisplay(1);
    MsgWin(nullptr, nullptr);
}
void OtherKey() {
    MsgWin(nullptr, nullptr);
}

void Save() {
    modified = 1;
    WriteItems();
}

void Quit() {
    if (modified == 0 || AskYesNo("Quit without saving?") == 1) {
        modified = 0;
        key = kKeyF10;
    }
}

void Exit() {
    if (modified == 1) WriteItems();
}

// Switched off: saved as F10 saves, or, when that failed, its message has
// been shown and the palmtop stays on.
void PowerOff() {
    Exit();
    PowerNotices(kNoticeAnswer, modified == 1 ? kAnswerUnsaved : kAnswerSaved);
}

// Actions that redraw the selected entry's row afterwards.
void EditEntry() {
    EditItem();
    PrintItems(sel);
}
void EditFile() {
    EditProps();
    PrintItems(sel);
}
void DefineEntryKey() {
    DefineKey();
    PrintItems(sel);
}
void ExecAndRedraw() {
    ExecFile();
    PrintItems(sel);
}
void RedrawEntry() {
    PrintItems(sel);
}

void OpenAsText() {
    StartFile("TXT");
}
void PasteBefore() {
    PasteItem(0);
}
void PasteAfter() {
    PasteItem(1);
}

constexpr Command kCommands[] = {
    {kKeyEnter, ExecItem, ExecFile, nullptr},
    {0x1C0A, nullptr, OpenAsText, nullptr},               // Ctrl+Enter
    {0x3B00, DisplayHelp, DisplayHelp, DisplayHelp},      // F1
    {0x3C00, AddItem, OpenAsText, AddItem},               // F2
    {0x5200, AddItem, OpenAsText, AddItem},               // Ins
    {0x3D00, EditEntry, EditFile, EditEntry},             // F3
    {0x3E00, CutItem, DeleteFile, CutItem},               // F4
    {0x5300, CutItem, DeleteFile, CutItem},               // Del
    {0xD400, CutItem, DeleteFile, CutItem},               // cut key
    {0x3F00, PasteBefore, nullptr, PasteBefore},          // F5
    {0xD600, PasteBefore, nullptr, PasteBefore},          // paste key
    {0x5800, PasteAfter, nullptr, PasteAfter},            // Shift+F5
    {0xD500, CopyItem, CopyItem, CopyItem},               // copy key
    {0x4000, DefineEntryKey, ExecAndRedraw, RedrawEntry}, // F6
    {kKeyF7, JumpDir, ReturnMenu, ReturnMenu},
    {0x4200, NextGroup, SwitchExtensions, SwitchExtensions}, // F8
    {kKeyF9, Quit, Quit, Quit},
    {kKeyF10, Exit, Exit, Exit},
    {0x4700, Home, Home, Home},
    {0x4800, Up, Up, Up},
    {0x4900, PageUp, PageUp, PageUp},
    {0x4F00, End, End, End},
    {0x5000, Down, Down, Down},
    {0x5100, PageDown, PageDown, PageDown},
    {0x5400, DisplayAbout, DisplayAbout, DisplayAbout}, // Shift+F1
    {0x5500, Save, Save, Save},                         // Shift+F2
    {0x5600, EditTitle, nullptr, nullptr},              // Shift+F3
    {0x5900, SetFilename, nullptr, nullptr},            // Shift+F6
    {0x5A00, EditFlags, nullptr, nullptr},              // Shift+F7
    {kKeyZoom, Zoom, Zoom, Zoom},
    {kKeyPowerOff, PowerOff, PowerOff, PowerOff},
};

constexpr bool UniqueKeys() {
    for (const Command& a : kCommands)
        for (const Command& b : kCommands)
            if (&a != &b && a.key == b.key) return false;
    return true;
}
static_assert(UniqueKeys(), "one row per key code");

// A hot key selects its entry and starts it.
void HotKey() {
    if (sel < 0) return;
    for (int i = 0; i <= items; ++i)
        if (k[i] != 0 && k[i] == key) {
            sel = static_cast<int16_t>(i);
            ShowSel();
            key = kKeyEnter;
            return;
        }
}

// Esc in a directory listing goes up: it selects ".." and presses Enter.
void EscUp() {
    if (key != kKeyEsc || !filemode()) return;
    for (int i = 0; i <= items; ++i)
        if (std::strcmp(t[i], "..") == 0) {
            sel = static_cast<int16_t>(i);
            key = kKeyEnter;
            return;
        }
}

// A typed character in a listing moves to the first entry not below it.
void TypeAhead() {
    const auto c = static_cast<unsigned char>(key & 0xFF);
    if (dispmode >= 0 || c <= 0x20) return;
    int j = 0;
    while (j <= items) {
        const auto first = static_cast<unsigned char>(t[j][0]);
        if (first >= 0x80 || first >= c) break;
        ++j;
    }
    MovePtr(static_cast<int16_t>(j - sel));
    key = 0;
}

void MenuKey() {
    if (key != kKeyMenu && key != kKeyCtrlM) return;
    MENU* bar = menumode() ? &TopMenu : filemode() ? &DirTopMenu : &ExtTopMenu;
    key = static_cast<uint16_t>(HandleMenu(bar, kMenuX, kMenuY));
}

[[noreturn]] void ShowKeyCode() {
    PalInit(0);
    const uint16_t code = GetKey();
    std::printf("Keycode: %4x\n", code);
    PalDeInit(0);
    std::exit(1);
}

} // namespace

void SpecialCall(int argc, const char* const* argv) {
    char swt = argv[1][1];
    if (swt >= 'a' && swt <= 'z') swt = static_cast<char>(swt - 'a' + 'A');
    if (swt == 'K') {
        uint16_t c[kPushCodes + 1];
        KeyCodes(argc, argv, c);
        keypush(c);
        std::exit(1);
    }
    if (swt == 'T') ShowKeyCode();
    std::printf("Unknown switch /%c", swt);
    std::exit(2);
}

bool GoHome(const char* argv0) {
    std::string dir = argv0;
    const size_t slash = dir.rfind('\\');
    dir = slash == std::string::npos ? "" : dir.substr(0, slash);
    const size_t colon = dir.find(':');
    if (colon != std::string::npos) {
        const int letter = std::toupper(static_cast<unsigned char>(dir[0]));
        if (dos::SetDrive(letter - 'A') != dos::kOk) return false;
        dir = dir.substr(colon + 1);
    }
    if (slash == std::string::npos) return true;
    return dos::ChangeDir(dir.empty() ? "\\" : dir.c_str()) == dos::kOk;
}

void Dispatch() {
    for (const Command& c : kCommands)
        if (c.key == key) {
            const Action action = menumode() ? c.menu : filemode() ? c.directory : c.extension;
            if (action) action();
            return;
        }
    OtherKey();
}

void MainLoop() {
    for (;;) {
        ShowTopTime(title, 1);
        PowerNotices(kNoticesOn);
        key = GetKey();
        PowerNotices(kNoticesOff);
        HotKey();
        EscUp();
        TypeAhead();
        MenuKey();
        Dispatch();
        if (key == kKeyF10 && modified != 1) return;
    }
}

void KestrelMain(int argc, const char* const* argv) {
    if (argc > 1 && argv[1][0] == '/') SpecialCall(argc, argv);
    if (!PalInit(1)) FatalExit("Program is for hp palmtop only.", 1);
    if (const char* path = LongPath(argc, argv))
        FatalExit(("Path too long: " + std::string(path)).c_str(), 1);
    // Elsewhere every file of the launcher would be another one.
    if (!GoHome(argv[0])) FatalExit("Cannot change to the program's directory", 1);
    TakeArguments(argc, argv);
    // A list shown with a given selection is drawn once, with it.
    if (SelectionGiven(argc))
        ReadItemsToRedraw();
    else
        ReadItems();
    if (TakeLateArguments(argc, argv)) SetDisplay(0);
    MainLoop();
    PalDeInit(1);
    ResetPalmtop();
    std::exit(0);
}

} // namespace kestrel
