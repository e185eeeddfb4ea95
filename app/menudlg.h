// The launcher's menu bars and pull-downs, one bar per list mode, and its
// function-key label sets. A menu command yields the key code of the key
// that does the same, and the main loop dispatches it as that key.
#pragma once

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

} // namespace kestrel
