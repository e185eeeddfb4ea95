// Extension mode and opening files. The extension table maps a file
// extension to a DOS command; opening a file looks its extension up and
// leaves a batch file that runs the command on the file and starts the
// launcher again on the same listing. F8 shows the table itself as a list.
#pragma once

namespace kestrel {

// F8 in directory mode shows the extension table; F8 in extension mode
// saves a changed table and shows the directory again, with the entry
// that was selected before.
void SwitchExtensions();
// The Extension dialog on the selected row: 1 when accepted, 0 when
// cancelled (the row is then unchanged).
int EditExt();
// Enter and F6 in directory mode: "." does nothing, ".." goes up, another
// directory is entered, a file is opened through its extension.
void ExecFile();
// Opens the selected file with the table's command for `ext` (upper case);
// on success the launcher ends and the command interpreter runs it.
void StartFile(const char* ext);

} // namespace kestrel
