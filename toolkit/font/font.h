// The toolkit's text hooks: every label, caption and item text of the
// windows, menus and dialogs is drawn and measured through these three
// pointers, so another text renderer could take their place.
#pragma once

#include "toolkit/lograph/lograph.h"

// Draws s with its top left pixel at (x, y) in rule Style and font FntId;
// returns its width in pixels.
typedef int (*TEXTOUT)(int x, int y, int Style, int FntId, const char* s);
// The width of s in pixels.
typedef int (*TEXTEXT)(int FntId, const char* s);
// The cell height of the font in pixels.
typedef int (*FONTHEIGHT)(int FntId);

extern TEXTOUT TextOut;
extern TEXTEXT TextExt;
extern FONTHEIGHT FontHeight;

// The defaults: the fixed-pitch fonts of the graphics services. TextOut0
// leaves rule Style and font FntId in force.
int TextOut0(int x, int y, int Style, int FntId, const char* s);
int TextExt0(int FntId, const char* s);
int FontHeight0(int FntId);
