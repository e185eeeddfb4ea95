// The launcher's command line. A first argument beginning with "/" is a
// switch; otherwise the arguments are the restart form that the launch
// batch file writes: list, selection, batch letter, return file, mode, old
// mode, old selection.
#pragma once

#include <cstdint>

namespace kestrel {

// The /K switch takes at most this many key codes.
inline constexpr int kPushCodes = 14;

// The key codes of "/K code code ...": each argument from argv[2] on read
// as hexadecimal, up to a code of 0; an argument that is no hexadecimal
// number is dropped, and so are codes beyond kPushCodes. `c` ends with 0.
void KeyCodes(int argc, const char* const* argv, uint16_t (&c)[kPushCodes + 1]);

// The launcher's state from argv[0] and the positions read before the list
// is: datafile, lastfile, exefile, batchfile, dispmode, old_mode, old_sel;
// also blank, the clipboard and sep.
void TakeArguments(int argc, const char* const* argv);

// Whether the command line gives a selection, which is applied once the
// list is read and has it drawn again.
bool SelectionGiven(int argc);

// The positions applied once the list is read: the selection (at most the
// last entry, and negative for none; true when it was given, so the list is
// drawn again) and the return file.
bool TakeLateArguments(int argc, const char* const* argv);

// The first of the paths among the arguments (the launcher's own, the list,
// the return file) that does not fit its buffer, or null. Such a path is
// refused, not cut: a cut path names another file, which a save would
// overwrite, and a launch would return to.
const char* LongPath(int argc, const char* const* argv);

// A decimal number as atol reads it, stored in 16 bits as DOS's int16
// takes a long (its low 16 bits: 65540 is 4); 0 for no number.
int16_t DecimalArg(const char* text);

} // namespace kestrel
