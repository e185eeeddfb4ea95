// Message boxes built from strings: a message of up to ten lines ('|'
// between lines, printf-formatted), up to five buttons ('|' between them;
// '!' marks the default, "[Fn]" or "[Fn:Label]" a function key that also
// chooses it and a label for the function-key bar, '&' a mnemonic), and
// optionally one input line.
#pragma once

// The most an input field of a box can take, terminator included. A box is
// never wider than the screen, so neither is its field.
inline constexpr int MSGBOX_INPMAX = 60;

// With Inp, the message's last line is the field's first contents and the
// line before it the field's label; the field's text is copied back into
// Inp, which holds MSGBOX_INPMAX bytes, whatever the result. Returns the
// chosen button's index, -1 (accepted, F10) or -2 (cancelled, F9 or Esc).
int MsgBox(const char* Title, const char* Fmt, char* Inp, const char* Btns, ...)
    __attribute__((format(printf, 2, 5)));

// Yes (1) or no (0): Yes is F3 or y, No is F6 or n.
int AskYesNo(const char* Question);

// Puts up a message that stays without waiting, replacing the one shown;
// MsgWin(nullptr, nullptr) takes it down.
void MsgWin(const char* Title, const char* Fmt, ...) __attribute__((format(printf, 2, 3)));

// Splits Txt in place at every '|' and stores up to Max pieces.
int StrSplit(char** pPtr, char* Txt, int Max);
// A label as shown in the function-key bar: '&' marks dropped, byte 13h made
// '&', trailing blanks cut unless the text is all blanks. Dst may be Src.
char* StrNrml(char* Dst, const char* Src);
