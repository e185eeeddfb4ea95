// Changing the list from the keyboard: adding and editing entries in the
// Edit dialog (or rows of the extension table in the Extension dialog), a
// one-entry clipboard for cut, copy and paste, hot keys defined by
// pressing them, the menu's title and its default settings.
#pragma once

#include <string>

namespace kestrel {

// Adding and pasting stop at this many entries.
inline constexpr int kMaxAdded = 100;

// F2 and Ins in menu and extension mode: a new entry before the selected
// one, kept only when its dialog is accepted.
void AddItem();
// F3: the Edit dialog on the selected entry (the Extension dialog in
// extension mode); 1 when accepted, 0 otherwise.
int EditItem();
// The copy key: the selected entry into the clipboard; in directory mode
// the file becomes an entry that starts it from its directory.
void CopyItem();
// F4, Del and the cut key: the selected entry into the clipboard and out of
// the list.
void CutItem();
// F5 and the paste key (mod 0, before the selected entry), Shift+F5 (mod 1,
// after it): a copy of the clipboard entry.
void PasteItem(int mod);
// F6 in menu mode: the next key pressed becomes the entry's hot key.
void DefineKey();
// Shift+F3: asks for the menu's new title.
void EditTitle();
// Shift+F7: the Edit dialog on the menu's default settings word f_def.
void EditFlags();

// The starting text of a message box's input field, followed by blanks: the
// box is as wide as they make it and drops them from the field, so the
// field takes as long a text as a box can show, not just the present one.
// An empty text stays empty.
std::string InputRoom(const char* text);
// Whether `text` fits a message box's input field whole; when it does not,
// says so in a box titled `caption`: a text is never cut by editing it.
bool FitsInputBox(const char* text, const char* caption);

} // namespace kestrel
