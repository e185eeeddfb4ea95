#include "toolkit/dialog/standard.h"

#include "toolkit/mem/mem.h"
#include "toolkit/misc/keyboard.h"
#include "toolkit/mnu/keycodes.h"
#include "toolkit/mnu/mnu.h"

#include <cctype>
#include <cstring>

const uint16_t SpaceKey[] = {0x0020, 0};

namespace {

int Send(DIALOG* d, int i, int msg, int n = 0, void* p = nullptr) {
    DLGITEM* it = &d->Items[i];
    return it->ItmProc(msg, n, p, d, it);
}

bool Valid(const DIALOG* d, int i) {
    return i >= 0 && i < d->ItmCnt;
}

} // namespace

int DhStdInit(DIALOG* pDlg) {
    pDlg->CurFocus = pDlg->InitFocus;
    for (int i = 0; i < pDlg->ItmCnt; ++i)
        if (!Send(pDlg, i, IM_INIT, i == pDlg->CurFocus)) return 0;
    return 1;
}

int DhStdShow(DIALOG* pDlg) {
    for (int i = 0; i < pDlg->ItmCnt; ++i)
        if (!Send(pDlg, i, IM_SHOW)) return 0;
    if (Valid(pDlg, pDlg->CurFocus)) Send(pDlg, pDlg->CurFocus, IM_GETFOCUS);
    return 1;
}

int DhStdKill(DIALOG* pDlg) {
    int ok = 1;
    for (int i = 0; i < pDlg->ItmCnt && ok; ++i)
        ok = Send(pDlg, i, IM_KILL);
    PalFree(pDlg->Data);
    pDlg->Data = nullptr;
    return ok ? 1 : 0;
}

int DhStdSetFocus(DIALOG* pDlg, int ItmNbr) {
    if (!Valid(pDlg, ItmNbr)) return 0;
    const int old = pDlg->CurFocus;
    if (Valid(pDlg, old) && !Send(pDlg, old, IM_LOSEFOCUS)) return 0;
    const int ok = Send(pDlg, ItmNbr, IM_GETFOCUS);
    if (!ok && Valid(pDlg, old)) Send(pDlg, old, IM_GETFOCUS);
    if (ok) pDlg->CurFocus = static_cast<int16_t>(ItmNbr);
    return ok;
}

void NextFocus(DIALOG* pDlg, int Dir) {
    const int cnt = pDlg->ItmCnt;
    if (cnt <= 0) return;
    int i = Valid(pDlg, pDlg->CurFocus) ? pDlg->CurFocus : -1;
    if (i >= 0 && !Send(pDlg, i, IM_LOSEFOCUS)) return;
    if (i < 0) pDlg->CurFocus = static_cast<int16_t>(Dir > 0 ? cnt - 1 : 0); // the stop mark
    int found = 0;
    do {
        i += Dir;
        if (i < 0) i = cnt - 1;
        i %= cnt;
        found = Send(pDlg, i, IM_GETFOCUS);
    } while (!found && i != pDlg->CurFocus);
    pDlg->CurFocus = static_cast<int16_t>(found ? i : -1);
}

int DefButn(DIALOG* pDlg, uint16_t Key) {
    const uint32_t wanted = Key == kc::Esc ? IF_CANCEL : IF_DEFAULT;
    for (int i = 0; i < pDlg->ItmCnt; ++i) {
        if (!(pDlg->Items[i].Flags & wanted)) continue;
        if (!DhStdSetFocus(pDlg, i)) return DR_IGNORED;
        PushKeys(EnterKey); // the focused button activates on it
        return DR_CONTINUE;
    }
    return Key == kc::Enter ? DR_ACCEPT : DR_CANCEL;
}

void DhStdHandleRadio(DIALOG* pDlg, int n) {
    if (!Valid(pDlg, n)) return;
    const uint32_t g = pDlg->Items[n].Flags & IF_GROUP;
    if (!g) return;
    for (int i = 0; i < pDlg->ItmCnt; ++i)
        if (i != n && (pDlg->Items[i].Flags & IF_GROUP) == g) SetDlgItem(pDlg, i, 1, DlgVal(0));
    SetDlgItem(pDlg, n, 1, DlgVal(1));
}

int AltLetter(DIALOG* pDlg, uint16_t Key) {
    const int asc = (Key & 0xFF) ? std::toupper(Key & 0xFF) : Key; // plain or Alt letter
    for (int i = 0; i < pDlg->ItmCnt; ++i) {
        const char* t = pDlg->Items[i].Text;
        const char* amp = t ? std::strchr(t, '&') : nullptr;
        if (!amp) continue;
        const unsigned char c = amp[1];
        if (std::toupper(c) != asc && AltKey(c) != Key) continue;
        const int r = DhStdSetFocus(pDlg, i);
        if (r && (pDlg->Items[i].Flags & IF_PRESS)) PushKeys(SpaceKey);
        return r;
    }
    return 0;
}

int DhStdKey(DIALOG* pDlg, uint16_t Key) {
    const int focus = pDlg->CurFocus;
    if (Valid(pDlg, focus)) {
        switch (Send(pDlg, focus, IM_KEY, Key)) {
        case IK_PASS: break;
        case IK_CHANGED: DhStdHandleRadio(pDlg, focus); return DR_CONTINUE;
        case IK_ACTIVATE: return focus;
        default: return DR_CONTINUE;
        }
    }
    Key = CharKey(Key);
    switch (Key) {
    case kc::Tab: NextFocus(pDlg, +1); return DR_CONTINUE;
    case kc::Right:
    case kc::Down:
        NextFocus(pDlg, +1);
        DhStdHandleRadio(pDlg, pDlg->CurFocus);
        return DR_CONTINUE;
    case kc::ShiftTab: NextFocus(pDlg, -1); return DR_CONTINUE;
    case kc::Left:
    case kc::Up:
        NextFocus(pDlg, -1);
        DhStdHandleRadio(pDlg, pDlg->CurFocus);
        return DR_CONTINUE;
    case kc::Enter: {
        const int r = DefButn(pDlg, Key);
        if (r != DR_ACCEPT || pDlg->ItmCnt == 0) return r;
        NextFocus(pDlg, +1); // no default button: Enter walks the fields
        return DR_CONTINUE;
    }
    case kc::Esc: return DefButn(pDlg, Key);
    case kc::F9: return DR_CANCEL;
    case kc::F10: return DR_ACCEPT;
    default:
        if (!AltLetter(pDlg, Key)) return DR_IGNORED;
        DhStdHandleRadio(pDlg, pDlg->CurFocus);
        return DR_CONTINUE;
    }
}

int DhStandard(int Msg, int n, void*, DIALOG* pDlg) {
    switch (Msg) {
    case DM_INIT: return DhStdInit(pDlg);
    case DM_SHOW: return DhStdShow(pDlg);
    case DM_SETFOCUS: return DhStdSetFocus(pDlg, n);
    case DM_KEY: return DhStdKey(pDlg, static_cast<uint16_t>(n));
    case DM_KILL: return DhStdKill(pDlg);
    default: return 0;
    }
}
