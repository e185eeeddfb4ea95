// Starting what the selected menu entry names: a label, a directory, a
// submenu, or a program through the launch batch file.
#pragma once

#include <string>

namespace kestrel {

// Enter in menu mode. Returns only when it did not launch.
void ExecItem();
// Shows another list: the menu file or directory `path` (at most 79
// characters); the list left is remembered so that the new one can
// pre-select the way back.
void OpenList(const std::string& path);
// Saves a changed list before another is shown; false when it could not be
// saved, so that leaving would lose the changes (the user has been told).
bool SaveBeforeLeaving();
// A launch of a program that is not there would only flash DOS's message
// on the way back: with the command word MissingProgram (or EntryBatch or
// FileBatch) gave, says "Program NAME not found" and is true, so the launcher stays;
// false for "" (the program is there).
bool SaidMissing(const std::string& word);
// Writes the batch file `text`, ends the palmtop services, leaves the batch
// file's name for the command interpreter and ends with exit code 1.
[[noreturn]] void Launch(const std::string& text);
// At the normal end: leaves a batch file that restores the menu's default
// settings, when it asks for spark.
void ResetPalmtop();

} // namespace kestrel
