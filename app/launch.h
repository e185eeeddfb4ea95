// Starting what the selected menu entry names: a label, a directory, a
// submenu, or a program through the launch batch file.
#pragma once

#include <string>

namespace kestrel {

// Enter in menu mode. Returns only when it did not launch.
void ExecItem();
// Writes the batch file `text`, ends the palmtop services, leaves the batch
// file's name for the command interpreter and ends with exit code 1.
[[noreturn]] void Launch(const std::string& text);
// At the normal end: leaves a batch file that restores the menu's default
// settings, when it asks for spark.
void ResetPalmtop();

} // namespace kestrel
