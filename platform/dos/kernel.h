// The parts of DOS that programs running other DOS programs use (the CPU
// emulator, the command interpreter): the job file tables of programs that
// run one inside another, the console's keyboard and screen, and the line
// editor of DOS's buffered keyboard input.
#pragma once

#include "platform/dos/dos.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace dos {

// ---- Job file tables -------------------------------------------------------

// A job file table is kHandles bytes, each the number of an open file of
// the system's table or kNoFile, as a PSP holds it at offset 18h. The
// bytes are the program's to write: a number that names no open file is
// an invalid handle, nothing worse.
inline constexpr uint8_t kNoFile = 0xFF;
// The open files of the system's table: what all tables may name at once.
inline constexpr int kSystemFiles = 64;

// Makes `table` the handle table every call works on from now on; the
// handles it names stay as they were. Null: the table this program started
// with.
void UseJobFileTable(uint8_t* table);
// Copies the present table's handles into `table` and makes it the one in
// use: the first program's PSP takes over the handles of the program that
// runs it, and gives them back (null) as it goes.
void MoveJobFileTable(uint8_t* table);
// Fills a child's table from the present one: each handle but those opened
// with kNoInherit, each open file with one more handle on it.
void InheritHandles(uint8_t* child);
// Closes every handle of `table`: what DOS does as a program ends.
void CloseHandles(uint8_t* table);

// DOS's device information word of a handle (int 21h 4400h): a device's
// bits, or for a file the current drive.
Error DeviceInfo(int handle, uint16_t* info);
// Whether reading `handle` reads the keyboard: it is the console.
bool ReadsKeyboard(int handle);

// ---- The console -----------------------------------------------------------

// Shows what programs write to the console straight on the machine's text
// screen (CON, and the standard handles that are the console stream
// `console_fd`) rather than passing it through the stream: a program that
// also writes the screen memory itself then finds the cursor where its
// text left it. `copy_fd` (when not -1) gets a copy, as the runner passes a
// headless run's console on.
void ShowConsoleOnScreen(int console_fd, int copy_fd);
// Writes to the console: the screen, or standard error's descriptor, the
// console DOS never redirects.
void WriteConsole(std::string_view bytes);

// Where the console's line editor gets its keys and shows what is typed.
class Terminal {
  public:
    virtual ~Terminal() = default;
    // Waits for a key, as int 16h AH=00h gives it; kGiveUp ends the read
    // where it is (the program was ended, or its own handler takes a break).
    virtual int Key() = 0;
    virtual void Show(std::string_view text) = 0;
    // A Ctrl+C or Ctrl+Break read, "^C" shown: whether the read is given up
    // (DOS's int 23h ended the program, or is to run and make the call
    // again). When not, the line is read anew.
    virtual bool Break() { return false; }
};
inline constexpr int kGiveUp = -1;
// The terminal the console device reads with (CON, standard input when it
// is the console); null: the machine's keyboard, shown with WriteConsole.
void UseTerminal(Terminal* terminal);
Terminal& ConsoleTerminal();

enum class LineEnd { kEnter, kCtrlZ, kBreak, kGivenUp };
// Reads one line as DOS's buffered keyboard input does, at most `max`
// characters: a character (or Tab) is shown as typed and kept; Backspace
// takes back the last one; Esc drops the line, shown as "\" and a new
// line; F1 or Right copies the next character of `last` (the template:
// the line read before), F3 all the rest of it; Enter ends the line (not
// shown); Ctrl+Z ends it, shown as "^Z"; Ctrl+C, or Ctrl+Break (0000h with
// DOS's break flag), shows "^C" and a new line and breaks. Other keys
// without a character and other control characters do nothing; a full
// line takes no more.
LineEnd EditLine(Terminal& terminal, size_t max, std::string* line, std::string_view last = {});

} // namespace dos
