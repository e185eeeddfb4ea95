// The launcher's menu bars and pull-downs, one bar per list mode, its
// function-key label sets and its dialogs. A menu command yields the key
// code of the key that does the same, and the main loop dispatches it as
// that key.
#pragma once

#include "toolkit/dialog/dialog.h"
#include "toolkit/mnu/mnu.h"

namespace kestrel {

// Ten labels, F1 first; null leaves a key's box empty.
using LabelSet = const char* const[10];
extern LabelSet KeyLabels;     // menu mode
extern LabelSet KeyFileLabels; // directory mode
extern LabelSet KeyExtLabels;  // extension mode
extern LabelSet MenuKeyLabels; // while a dialog is open

// The menu bars; the toolkit keeps each menu's current item in it.
extern MENU TopMenu;
extern MENU DirTopMenu;
extern MENU ExtTopMenu;

// The captions of the dialogs: "Edit" for the entry and the extension
// dialog, "Properties" for the properties dialog.
inline constexpr char kEditCaption[] = "Edit";
inline constexpr char kPropsCaption[] = "Properties";

// The entry dialog: program, directory, title, hot key and the spark
// settings. Its items by number. The key code field takes 19 characters.
extern DIALOG Edit;
inline constexpr int kKeyCodeText = 20;
enum EditFields {
    kEdProgram = 0,
    kEdDirectory = 1,
    kEdText = 2,
    kEdHotKey = 3,
    kEdKeyName = 5,
    kEdInvokeSpark = 7,
    kEdLiteSleep = 8,
    kEdDisplay = 9,
    kEdWire = 11,
    kEdInfrared = 12,
    kEdOff = 13,
};
// The rows of the display list, by the settings word's bits 0-3.
inline constexpr int kDisplayTypes = 14;
extern const char* const DisplayTypes[kDisplayTypes];

// A row of the extension table: item 0 the extension, item 1 the command.
extern DIALOG Extension;

// A file's name (item 0) and its attributes (check boxes 1 to 4: read
// only, hidden, system, archive).
extern DIALOG Properties;

} // namespace kestrel
