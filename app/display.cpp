#include "app/display.h"

#include "app/entries.h"
#include "app/keynames.h"
#include "app/layout.h"
#include "toolkit/font/font.h"
#include "toolkit/higraph/higraph.h"
#include "toolkit/lograph/lograph.h"
#include "toolkit/mem/mem.h"

#include "platform/dos/dos.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kestrel {

int16_t spacing, maxlin, xoff, yoff;
uint16_t font;
int16_t Cwidth;

namespace {

// The list area between the title line and the function-key bar.
constexpr int kListTop = 10, kListBottom = 190, kListRight = 639;
constexpr int kPointerX = 12;
constexpr int kHotKeyX = 500;
// Icons: 45 x 31 cells; in two columns where rows are too close for one.
constexpr int kIconX = 25, kIconX2 = 75, kIconAbove = 12, kIconW = 44, kIconBelow = 18;
// Opaque text: the background of each character cell is cleared.
constexpr int kRuleText = 8;
constexpr int kRuleReplace = 0;
// Columns of directory and extension rows, in characters.
constexpr int kSizeColumn = 16, kAttribColumn = 44, kCommandColumn = 6;

int16_t ls = 0;     // row of the pointer drawn last, -1 for none
int full_draws = 0; // of the whole list, counted up to 2

// Icons read before, by the name they were found under: a file is read
// again only when it is another version of itself (a write, even of the
// same size within the same two-second DOS time, or another file put in
// its place) or was changed too recently to tell, so a changed icon shows
// and an unchanged one is drawn from here. An unreadable file is
// remembered as such (no image).
struct CachedIcon {
    std::string name;
    dos::FileStamp stamp;
    std::vector<uint8_t> image;
};
constexpr size_t kCachedIcons = 64; // more than any menu shows at once
std::vector<CachedIcon> icons;

// `*slot`: where the icon of `name` was in the cache last time, so that it
// is found there again without a search.
const CachedIcon& IconOf(const std::string& name, const dos::FileStamp& stamp, size_t* slot) {
    auto it = *slot < icons.size() && icons[*slot].name == name
                  ? icons.begin() + static_cast<std::ptrdiff_t>(*slot)
                  : std::find_if(icons.begin(), icons.end(),
                                 [&name](const CachedIcon& c) { return c.name == name; });
    if (it != icons.end()) *slot = static_cast<size_t>(it - icons.begin());
    if (it != icons.end() && it->stamp.settled && it->stamp.SameVersion(stamp)) return *it;
    if (it == icons.end()) {
        if (icons.size() == kCachedIcons) icons.clear();
        it = icons.insert(icons.end(), CachedIcon{name, {}, {}});
        *slot = icons.size() - 1;
    }
    it->stamp = stamp;
    it->image.clear();
    // The file the stamp was taken of, not looked up again.
    int h;
    if (dos::OpenStamped(name.c_str(), stamp, &h) != dos::kOk) return *it;
    if (IMGHDR* image = ReadImg(h)) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(image);
        it->image.assign(bytes, bytes + sizeof(IMGHDR) + image->Depth * ((image->Width + 7) / 8));
        PalFree(image);
    }
    dos::Close(h);
    return *it;
}

// The names an entry's icon is looked for under, made for its program and
// directory as they were and kept with them, so that a redraw makes none;
// with the place of each one's icon in the cache. A name with wildcards
// names no one file: it is left empty.
struct IconNames {
    char program[kTextSize] = {}, dir[kTextSize] = {};
    bool made = false;
    std::vector<std::string> names;
    std::vector<size_t> slots;
};
IconNames icon_names[kSlots];

IconNames& NamesOf(int entry) {
    assert(entry >= 0 && entry < kSlots);
    IconNames& n = icon_names[entry];
    if (n.made && std::memcmp(n.program, p[entry], kTextSize) == 0 &&
        std::memcmp(n.dir, d[entry], kTextSize) == 0)
        return n;
    std::memcpy(n.program, p[entry], kTextSize);
    std::memcpy(n.dir, d[entry], kTextSize);
    n.made = true;
    n.names = IconFiles(entry);
    for (std::string& name : n.names)
        if (name.find_first_of("?*") != std::string::npos) name.clear();
    n.slots.assign(n.names.size(), SIZE_MAX);
    return n;
}

// The selected entry of a menu is shown, and launched, by its program in
// upper case.
void TakeSel() {
    if (sel >= 0 && sel <= items && menumode()) UpperCase(p[sel]);
}

// The row of the pointer, -1 when the selection is not shown.
int16_t PointerRow() {
    const int row = sel - top;
    return sel >= 0 && row >= 0 && row < maxlin ? static_cast<int16_t>(row) : -1;
}

void UseListFont() {
    SelectFont(font);
    SetColor(1);
    SetRule(kRuleText);
}

void DrawRow(int i, int y) {
    WriteText(xoff, y, blank);
    WriteText(xoff, y, t[i]);
    if (menumode()) {
        char name[kKeyNameSize];
        GetKeyText(k[i], name);
        if (name[0] != '\0') WriteText(kHotKeyX, y, name);
        DispIcon(static_cast<int16_t>(i), static_cast<int16_t>(y));
    } else if (filemode()) {
        WriteText(xoff + kSizeColumn * Cwidth, y, d[i]);
        WriteText(xoff + kAttribColumn * Cwidth, y, p[i]);
    } else {
        WriteText(xoff + kCommandColumn * Cwidth, y, p[i]);
    }
}

// The layout of dispmode moved on by `offset`, and the first row shown in it.
void LayOut(int16_t offset) {
    dispmode = NextMode(dispmode, offset);
    const Layout& l = kLayoutTable[LayoutOf(dispmode) - 1];
    spacing = l.spacing;
    maxlin = l.maxlin;
    xoff = l.xoff;
    yoff = l.yoff;
    font = l.font;
    Cwidth = static_cast<int16_t>(TextExt(font, "X"));
    if (sel >= top + maxlin) top = static_cast<int16_t>(sel - maxlin + 1);
    if (sel >= 0 && sel < top) top = sel;
    if (items < maxlin) top = 0;
}

} // namespace

void SetLayout(int16_t offset) {
    LayOut(offset);
    TakeSel();
    ls = PointerRow();
}

void SetDisplay(int16_t offset) {
    LayOut(offset);
    ClrBlock(0, kListTop, 610, kListBottom, 0);
    PrintItems(-1);
    ShowSel();
}

void PrintItems(int16_t which) {
    UseListFont();
    if (which >= 0) {
        if (which >= top && which < top + maxlin && which <= items)
            DrawRow(which, (which - top) * spacing + yoff);
        return;
    }
    // Drawn again: from now on its icons are looked at over and over.
    if (full_draws < 2 && ++full_draws == 2) dos::WatchStamps();
    ClrBlock(0, kListTop, kListRight, kListBottom, 0);
    SetColor(1);
    SetRule(kRuleText);
    for (int row = 0; row < maxlin; ++row) {
        const int y = row * spacing + yoff;
        if (top + row <= items)
            DrawRow(top + row, y);
        else
            WriteText(xoff, y, blank);
    }
}

void ShowSel() {
    UseListFont();
    char pointer[2] = {kPtrDefault, '\0'};
    TakeSel();
    if (sel >= 0 && sel <= items) pointer[0] = PointerOf(sel);
    if (ls >= 0) WriteText(kPointerX, ls * spacing + yoff, " ");
    ls = PointerRow();
    if (ls >= 0) WriteText(kPointerX, ls * spacing + yoff, pointer);
}

void MovePtr(int16_t delta) {
    int16_t s, new_top;
    switch (PlanMove(delta, maxlin, &s, &new_top)) {
    case Move::None: return;
    case Move::Pointer: sel = s; break;
    case Move::Scroll:
        top = new_top;
        sel = s;
        PrintItems(-1);
        break;
    }
    ShowSel();
}

void DispIcon(int16_t s, int16_t ps) {
    const int layout = LayoutOf(dispmode);
    if (!kLayoutTable[layout - 1].icons) return;
    const int x = layout <= 6 && s % 2 == 1 ? kIconX2 : kIconX;
    const int y = ps - kIconAbove;
    IconNames& names = NamesOf(s);
    for (size_t i = 0; i < names.names.size(); ++i) {
        const std::string& name = names.names[i];
        // Opened by name as LoadImg opens it: hidden and system files too.
        dos::FileStamp stamp;
        if (name.empty() || dos::GetFileStamp(name.c_str(), &stamp) != dos::kOk) continue;
        const CachedIcon& icon = IconOf(name, stamp, &names.slots[i]);
        if (icon.image.empty()) continue;
        // A larger picture is cut to the cell: it never reaches the
        // neighbouring rows, the title line or the key bar.
        SetClip(x, y, x + kIconW, ps + kIconBelow);
        PutImg(x, y, kRuleReplace, reinterpret_cast<const IMGHDR*>(icon.image.data()));
        SetClip(0, 0, kListRight, 199);
        return;
    }
    ClrBlock(x, y, x + kIconW, ps + kIconBelow, 0);
    SetColor(1);
    SetRule(kRuleText);
}

} // namespace kestrel
