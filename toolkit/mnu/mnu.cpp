#include "toolkit/mnu/mnu.h"

#include "toolkit/font/font.h"
#include "toolkit/higraph/higraph.h"
#include "toolkit/misc/keyboard.h"
#include "toolkit/mnu/keycodes.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>

const uint16_t MoveLeft[] = {0x001B, 0x4B00, 0x0020, 0};
const uint16_t MoveRight[] = {0x001B, 0x4D00, 0x0020, 0};
const uint16_t DownKey[] = {0x5000, 0};
const uint16_t UpKey[] = {0x4800, 0};
const uint16_t LeftKey[] = {0x4B00, 0};
const uint16_t RightKey[] = {0x4D00, 0};
const uint16_t EnterKey[] = {0x000D, 0};

static_assert(sizeof(MNUARROW) == sizeof(IMGHDR) + 8 && offsetof(MNUARROW, Rows) == sizeof(IMGHDR),
              "an arrow is one image: header, then its rows");
const MNUARROW ArrowUp = {{1, 1, 8, 8}, {0xFF, 0xE7, 0xC3, 0x81, 0xE7, 0xE7, 0xE7, 0xFF}};
const MNUARROW ArrowDn = {{1, 1, 8, 8}, {0xFF, 0xE7, 0xE7, 0xE7, 0x81, 0xC3, 0xE7, 0xFF}};

namespace {

constexpr int kLabelMax = 80; // label buffer, terminator included

// Text entry widths beyond the label, and the label's offset in the cell.
constexpr int kBarPad = 24, kPullPad = 44, kBarIndent = 10, kPullIndent = 20;
constexpr int kSeparator = 5;
constexpr int kArrowColumn = 8; // plus the line that sets it off

bool IsBar(const MENU* m) {
    return m->Flags & MF_HORIZONTAL;
}
uint16_t Kind(const MENUITEM& it) {
    return it.Flags & MI_KIND;
}
uint16_t Action(const MENUITEM& it) {
    return it.Flags & MI_ACTION;
}
const char* Label(const MENUITEM& it) {
    return static_cast<const char*>(it.Text);
}
const IMGHDR* Image(const MENUITEM& it) {
    return static_cast<const IMGHDR*>(it.Text);
}

bool CanScroll(const MENU* m) {
    return !IsBar(m) && (m->TopItem != 0 || m->ItmDisp != m->ItmCount);
}

int MenuFont(const MENU* m) {
    return m->pMnuWin ? m->pMnuWin->Font : FONT_NORMAL;
}

// The character after the first '&', upper case; 0 when there is none.
int Mnemonic(const char* lbl) {
    const char* amp = lbl ? std::strchr(lbl, '&') : nullptr;
    return amp ? std::toupper(static_cast<unsigned char>(amp[1])) : 0;
}

} // namespace

int LabelExt(int FontId, const char* Lbl) {
    if (!Lbl) return 0;
    int w = TextExt(FontId, Lbl);
    if (std::strchr(Lbl, '&')) w -= TextExt(FontId, "&");
    return w;
}

void LabelOut(int x, int y, int Style, int FontId, const char* Lbl) {
    if (!Lbl || std::strlen(Lbl) >= kLabelMax) return;
    char copy[kLabelMax];
    std::strcpy(copy, Lbl);
    char* amp = std::strchr(copy, '&');
    std::replace(copy, copy + std::strlen(copy), '\x13', '&');
    int lx = 0;
    if (amp) {
        *amp = '\0';
        lx = TextExt(FontId, copy);
        std::memmove(amp, amp + 1, std::strlen(amp + 1) + 1);
    }
    TextOut(x, y, Style, FontId, copy);
    if (amp) {
        const int ly = y + FontHeight(FontId);
        Line(x + lx, ly, x + lx + TextExt(FontId, "&") - 1, ly);
    }
}

void GetItemExt(MENU* pMenu, int Item, int* pWidth, int* pDepth) {
    const MENUITEM& it = pMenu->Items[Item];
    const bool bar = IsBar(pMenu);
    switch (Kind(it)) {
    case MI_SEPARATOR:
        *pWidth = bar ? kSeparator : 0;
        *pDepth = bar ? 0 : kSeparator;
        break;
    case MI_IMAGE:
        *pWidth = Image(it)->Width;
        *pDepth = Image(it)->Depth;
        break;
    default: {
        const int font = MenuFont(pMenu);
        *pWidth = LabelExt(font, Label(it)) + (bar ? kBarPad : kPullPad);
        *pDepth = FontHeight(font) + 6;
        break;
    }
    }
}

void CreateMenuWin(MENU* pMenu, int PosX, int PosY) {
    pMenu->pMnuWin = nullptr;
    const bool bar = IsBar(pMenu);
    int width = 0, depth = 0;
    for (int i = 0; i < pMenu->ItmCount; ++i) {
        int w, d;
        GetItemExt(pMenu, i, &w, &d);
        if (bar) {
            if (i < pMenu->ItmDisp) width += w;
            depth = std::max(depth, d);
        } else {
            if (i < pMenu->ItmDisp) depth += d;
            width = std::max(width, w);
        }
    }
    if (CanScroll(pMenu)) width += kArrowColumn + 1;
    if (pMenu->Flags & MF_FULLSIZE) {
        if (bar)
            width = 632 - PosX;
        else
            depth = 194 - PosY;
    }
    // Keep the 1-pixel frame and the shadow on the screen.
    if (PosX + width + 7 >= 640) PosX = std::max(0, 632 - width);
    if (PosY + depth + 5 >= 200) PosY = std::max(0, 194 - depth);
    pMenu->pMnuWin = OpenWin(0x51, PosX, PosY, PosX + width + 1, PosY + depth + 1, nullptr);
}

void GetItemDim(MENU* pMenu, int Item, int* px1, int* py1, int* px2, int* py2) {
    const PALWIN* win = pMenu->pMnuWin;
    const bool bar = IsBar(pMenu);
    int x = win->PosX, y = win->PosY, w, d;
    for (int i = pMenu->TopItem; i < Item; ++i) {
        GetItemExt(pMenu, i, &w, &d);
        if (bar)
            x += w;
        else
            y += d;
    }
    GetItemExt(pMenu, Item, &w, &d);
    *px1 = x;
    *py1 = y;
    *px2 = x + (bar ? w : win->Width) - 1;
    *py2 = y + (bar ? win->Depth : d) - 1;
}

void ShowMenuItem(MENU* pMenu, int Item, int Hilite) {
    const MENUITEM& it = pMenu->Items[Item];
    const PALWIN* win = pMenu->pMnuWin;
    const bool bar = IsBar(pMenu);
    int x1, y1, x2, y2;
    GetItemDim(pMenu, Item, &x1, &y1, &x2, &y2);
    ClrBlock(x1, y1, x2, y2, Hilite ? 1 : 0);
    SetRule(3);
    SetColor(1);
    switch (Kind(it)) {
    case MI_SEPARATOR:
        if (bar)
            Line(x1 + 2, win->PosY, x1 + 2, win->PosY + win->Depth - 1);
        else
            Line(win->PosX, y1 + 2, win->PosX + win->Width - 1, y1 + 2);
        break;
    case MI_IMAGE: PutImg(x1, y1, 3, Image(it)); break;
    default:
        LabelOut(x1 + (bar ? kBarIndent : kPullIndent), y1 + 2, 3, win->Font, Label(it));
        break;
    }
    if (it.Flags & MI_DIMMED) {
        // Every second pixel of the cell, through the window's shadow mask.
        SetColor(Hilite ? 1 : 0);
        SetRule(Hilite ? 2 : 1);
        Rectangle(x1, y1, x2, y2, 2);
    }
    if (CanScroll(pMenu)) {
        x2 -= kArrowColumn;
        if (Item != 0 && Item == pMenu->TopItem) PutImg(x2 + 1, y1, 0, &ArrowUp.Hdr);
        if (Item == pMenu->TopItem + pMenu->ItmDisp - 1 && Item != pMenu->ItmCount - 1)
            PutImg(x2 + 1, y2 - 7, 0, &ArrowDn.Hdr);
        // The same line on a plain and a highlighted cell, dimmed or not.
        SetColor(1);
        SetRule(3);
        Line(x2, y1, x2, y2);
    }
}

void ShowMenu(MENU* pMenu) {
    for (int i = pMenu->TopItem; i < pMenu->TopItem + pMenu->ItmDisp; ++i)
        ShowMenuItem(pMenu, i, i == pMenu->CurItem);
}

uint16_t HorzKey(uint16_t Key) {
    switch (Key) {
    case kc::Left: return kc::Up;
    case kc::Right: return kc::Down;
    case kc::Down: return kc::Space;
    default: return Key;
    }
}

int MenuAction(MENU* pMenu) {
    const MENUITEM& it = pMenu->Items[pMenu->CurItem];
    switch (Action(it)) {
    case MI_KEY: return static_cast<uint16_t>(it.ActionPtr);
    case MI_SUBMENU: {
        int x1, y1, x2, y2;
        GetItemDim(pMenu, pMenu->CurItem, &x1, &y1, &x2, &y2);
        MENU* sub = reinterpret_cast<MENU*>(it.ActionPtr);
        const int r =
            IsBar(pMenu) ? HandleMenu(sub, x1 - 1, y2 + 1) : HandleMenu(sub, x2 + 1, y1 - 1);
        return r == MR_ESCAPE ? MR_CONTINUE : r;
    }
    case MI_CALLBACK: return reinterpret_cast<MNUCALLBACK>(it.ActionPtr)(pMenu);
    default: return MR_CONTINUE;
    }
}

int HandleMenuKey(MENU* pMenu, uint16_t Key, int* pUpd) {
    *pUpd = 0;
    Key = CharKey(Key);
    const bool bar = IsBar(pMenu);
    for (int i = 0; Key <= 0xFF && i < pMenu->ItmCount; ++i) {
        const MENUITEM& it = pMenu->Items[i];
        if (Kind(it) != MI_TEXT || (it.Flags & MI_SKIP)) continue;
        const int m = Mnemonic(Label(it));
        if (m && m == std::toupper(Key)) {
            // The pushed Enter chooses it as the next key.
            pMenu->CurItem = static_cast<int16_t>(i);
            PushKeys(EnterKey);
            break;
        }
    }
    if (bar) Key = HorzKey(Key);
    int cur = pMenu->CurItem;
    switch (Key) {
    case kc::Enter: return MenuAction(pMenu);
    case kc::Esc: return MR_ESCAPE;
    case kc::Space:
        if (Action(pMenu->Items[cur]) == MI_SUBMENU) return MenuAction(pMenu);
        break;
    case kc::Home: cur = pMenu->ItmCount; break;
    case kc::End: cur = -1; break;
    case kc::Up: --cur; break;
    case kc::Down: ++cur; break;
    case kc::PgUp: cur -= pMenu->ItmDisp - 1; break;
    case kc::PgDn: cur += pMenu->ItmDisp - 1; break;
    case kc::Left:
        if (pMenu->Flags & MF_PULLDOWN) PushKeys(MoveLeft);
        break;
    case kc::Right:
        if (pMenu->Flags & MF_PULLDOWN) PushKeys(MoveRight);
        break;
    default: break;
    }
    if (cur < 0) cur = pMenu->ItmCount - 1;
    if (cur >= pMenu->ItmCount) cur = 0;
    pMenu->CurItem = static_cast<int16_t>(cur);
    if (cur < pMenu->TopItem) {
        pMenu->TopItem = static_cast<int16_t>(cur);
        *pUpd = 1;
    }
    if (cur >= pMenu->TopItem + pMenu->ItmDisp) {
        pMenu->TopItem = static_cast<int16_t>(std::max(0, cur - pMenu->ItmDisp + 1));
        *pUpd = 1;
    }
    if (pMenu->Items[cur].Flags & MI_SKIP) {
        if (Key == kc::Down)
            PushKeys(bar ? RightKey : DownKey);
        else
            PushKeys(bar ? LeftKey : UpKey);
    }
    return MR_CONTINUE;
}

int HandleMenu(MENU* pMenu, int PosX, int PosY) {
    CompoundOp bracket;
    const bool own = pMenu->pMnuWin == nullptr;
    if (own) CreateMenuWin(pMenu, PosX, PosY);
    int redraw = 1, prev = pMenu->CurItem, result;
    do {
        if (redraw) {
            ShowMenu(pMenu);
        } else {
            ShowMenuItem(pMenu, prev, 0);
            ShowMenuItem(pMenu, pMenu->CurItem, 1);
        }
        prev = pMenu->CurItem;
        result = HandleMenuKey(pMenu, GetKey(), &redraw);
    } while (result == MR_CONTINUE);
    if (own) {
        CloseWin(pMenu->pMnuWin);
        pMenu->pMnuWin = nullptr;
    }
    return result;
}
