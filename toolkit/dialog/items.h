// The small dialog items: static text, group frame, push button, check box
// and radio button. Each keeps a private record from IM_INIT to IM_KILL, a
// text that can be replaced at run time (IM_SET 0), and redraws itself
// completely whenever something changes while the dialog is shown.
#pragma once

#include "toolkit/dialog/dialog.h"
#include "toolkit/lograph/lograph.h"

#include <cstdint>

struct IHSTINIT {
    int16_t BckGnd; // background colour, 0 or 1
    int16_t Font;
};
struct IHSTATIC {
    int16_t BckGnd;
    int16_t Font;
    char* Text; // set at run time, owned; null shows the item's Text
};

struct IHGRINIT {
    int16_t BckGnd;
    int16_t Font;
};
struct IHGROUP {
    int16_t BckGnd;
    int16_t Font;
    char* Text;
};

struct IHBNINIT {
    int16_t Font;
};
struct IHBUTTON {
    int16_t Font;
    char* Text;
    int16_t Focus;
};

struct IHCKINIT {
    int16_t Font;
    int16_t Checked;
};
struct IHCHECK {
    int16_t Font;
    char* Text;
    int16_t Focus;
    int16_t Checked;
};

struct IHRAINIT {
    int16_t Font;
    int16_t Checked;
};
struct IHRADIO {
    int16_t Font;
    char* Text;
    int16_t Focus;
    int16_t Checked;
};

// The radio button pictures, off and on, indexed by the selected state.
struct RADIOIMG {
    IMGHDR Hdr;
    uint8_t Rows[24];
};
extern const RADIOIMG Radio0;
extern const RADIOIMG Radio1;
extern const IMGHDR* const pImg[2];

// IM_SET 1 (check box, radio) takes the state as a small integer in p;
// IM_GET 0 stores it at p (int16_t*).
int IhStatic(int Msg, int n, void* p, DIALOG* pDlg, DLGITEM* pItm);
int IhGroup(int Msg, int n, void* p, DIALOG* pDlg, DLGITEM* pItm);
int IhButton(int Msg, int n, void* p, DIALOG* pDlg, DLGITEM* pItm);
int IhCheck(int Msg, int n, void* p, DIALOG* pDlg, DLGITEM* pItm);
int IhRadio(int Msg, int n, void* p, DIALOG* pDlg, DLGITEM* pItm);
