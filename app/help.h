// The help viewer, which pages through the help file "kestrel.hlp" in the
// launcher's directory twelve rows at a time, and the About box.
#pragma once

#include <string>
#include <vector>

namespace kestrel {

// F1: the help window; Up, PgUp and "-" page back, Down, PgDn and "+"
// forward, any other key leaves it and the screen below comes back.
void DisplayHelp();
// Shows the twelve rows from row `i` (0 = the file's first) in the help
// window.
void DisplayHelpPage(int i);
// Shift+F1: the About box, until a key is pressed.
void DisplayAbout();

// The help file's rows from row `first` on, at most twelve: every line is a
// row, a line of more than 79 characters several. False when the file
// cannot be read.
bool HelpRows(int first, std::vector<std::string>* rows);

} // namespace kestrel
