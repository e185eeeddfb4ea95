// The standard dialog procedure: the focused item sees each key first; keys
// it leaves move the focus, press the default or cancel button, end the
// dialog (F10 accepts, F9 cancels) or choose an item by its mnemonic. Radio
// buttons of one group stay mutually exclusive.
#pragma once

#include "toolkit/dialog/dialog.h"

#include <cstdint>

extern const uint16_t SpaceKey[];

int DhStandard(int Msg, int n, void* p, DIALOG* pDlg);

int DhStdInit(DIALOG* pDlg);
int DhStdShow(DIALOG* pDlg);
int DhStdKill(DIALOG* pDlg);
int DhStdSetFocus(DIALOG* pDlg, int ItmNbr);
void NextFocus(DIALOG* pDlg, int Dir);
int DefButn(DIALOG* pDlg, uint16_t Key);
void DhStdHandleRadio(DIALOG* pDlg, int n);
int AltLetter(DIALOG* pDlg, uint16_t Key);
int DhStdKey(DIALOG* pDlg, uint16_t Key);
