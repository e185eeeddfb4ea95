/*
 * Turns calls into messages for the dialog's procedure or an item's, and itself keeps the window,
 * from ShowDialog to CloseDialog, and the key loop.
 */
#include "toolkit/dialog/dialog.h"

#include "toolkit/lograph/lograph.h"
#include "toolkit/misc/keyboard.h"

int InitDialog(DIALOG* pDlg) {
    return pDlg->DlgProc(DM_INIT, 0, nullptr, pDlg);
}

int SetDlgItem(DIALOG* pDlg, int ItmNbr, int n, void* pData) {
    CompoundOp bracket; // the item may redraw
    DLGITEM* it = &pDlg->Items[ItmNbr];
    return it->ItmProc(IM_SET, n, pData, pDlg, it);
}

int ShowDialog(DIALOG* pDlg, int x, int y, const char* Caption) {
    CompoundOp bracket;
    // A dialog already shown keeps its window and place; DM_SHOW is sent again.
    if (!pDlg->pWin) pDlg->pWin = OpenWin(0x52, x, y, x + pDlg->Width, y + pDlg->Depth, Caption);
    return pDlg->pWin ? pDlg->DlgProc(DM_SHOW, 0, nullptr, pDlg) : 0;
}

int SetFocus(DIALOG* pDlg, int ItmNbr) {
    return pDlg->DlgProc(DM_SETFOCUS, ItmNbr, nullptr, pDlg);
}

int GetFocus(DIALOG* pDlg) {
    return pDlg->CurFocus;
}

int HandleDialog(DIALOG* pDlg, uint16_t* pKey) {
    for (;;) {
        // With DF_POLL an idle keyboard gives key 0 and DR_CONTINUE, so the caller can work
        // between keys.
        if ((pDlg->Flags & DF_POLL) && !KeyWaiting()) {
            if (pKey) *pKey = 0;
            return DR_CONTINUE;
        }
        const uint16_t key = GetKey();
        const int r = pDlg->DlgProc(DM_KEY, key, nullptr, pDlg);
        if (pKey) {
            *pKey = key;
            return r;
        }
        // DR_CONTINUE (-3) and DR_IGNORED (-4) lie below DR_CANCEL (-2) and keep the loop going;
        // item indexes, DR_ACCEPT and DR_CANCEL end it.
        if (r >= DR_CANCEL) return r;
    }
}

int GetDlgItem(DIALOG* pDlg, int ItemNbr, int n, void* Dest) {
    DLGITEM* it = &pDlg->Items[ItemNbr];
    return it->ItmProc(IM_GET, n, Dest, pDlg, it);
}

int CloseDialog(DIALOG* pDlg) {
    // The procedure gets DM_KILL while the window is still open.
    const int v = pDlg->DlgProc(DM_KILL, 0, nullptr, pDlg);
    if (pDlg->pWin) {
        CloseWin(pDlg->pWin);
        pDlg->pWin = nullptr;
    }
    return v;
}
