#include "app/layout.h"

#include "app/batch.h"
#include "app/entries.h"

#include <algorithm>
#include <string_view>

namespace kestrel {

const Layout kLayoutTable[kLayouts] = {
    {8, 22, 30, 10, 0x0808, false},  {11, 16, 30, 10, 0x0A0B, false},
    {15, 12, 30, 12, 0x100C, false}, {16, 10, 120, 20, 0x0808, true},
    {16, 10, 120, 20, 0x0A0B, true}, {16, 10, 120, 20, 0x100C, true},
    {30, 6, 80, 20, 0x0808, true},   {30, 6, 80, 20, 0x0A0B, true},
    {30, 6, 80, 20, 0x100C, true},
};
static_assert(sizeof(kLayoutTable) / sizeof(kLayoutTable[0]) == kLayouts);

namespace {

constexpr int16_t kExtShift = 10; // extension mode: the directory value minus 10

} // namespace

int LayoutOf(int16_t mode) {
    if (mode > 0) return mode;
    return mode < -kExtShift ? -mode - kExtShift : -mode;
}

int16_t NextMode(int16_t mode, int16_t offset) {
    if (mode > 0) {
        if (offset == 1) {
            const int next = mode + 1;
            return static_cast<int16_t>(next == 4 || next == 7 || next == 10 ? next - 3 : next);
        }
        const int next = mode + offset;
        return static_cast<int16_t>(next > 9 ? next - 9 : next);
    }
    if (offset != 1) return mode;
    const int16_t shift = mode < -kExtShift ? kExtShift : 0;
    const int font = LayoutOf(mode) % 3 + 1;
    return static_cast<int16_t>(-font - shift);
}

char PointerOf(int entry) {
    if (menumode()) {
        switch (FormOf(entry)) {
        case Form::None: return kPtrEmpty;
        case Form::Label:
        case Form::Directory:
        case Form::Menu: return kPtrList;
        // The pointer takes the whole program as its extension when there
        // is no dot, so a program DAT looks like a submenu, though Enter
        // runs it as a command.
        default: return std::string_view(p[entry]) == "DAT" ? kPtrList : kPtrDefault;
        }
    }
    if (filemode() && p[entry][0] == 'd') return kPtrList;
    return kPtrDefault;
}

Move PlanMove(int16_t delta, int16_t maxlin, int16_t* new_sel, int16_t* new_top) {
    if (items < 0) return Move::None;
    const int s = std::clamp(sel + delta, 0, static_cast<int>(items));
    if (s == sel) return Move::None;
    *new_sel = static_cast<int16_t>(s);
    if (s >= top && s < top + maxlin) {
        *new_top = top;
        return Move::Pointer;
    }
    const int last_top = std::max(0, items - maxlin + 1);
    *new_top = static_cast<int16_t>(std::clamp(top + (s - sel), 0, last_top));
    return Move::Scroll;
}

std::vector<std::string> IconFiles(int entry) {
    const std::string_view program = p[entry];
    const std::string word(program.substr(0, program.find(' ')));
    std::string base = word.substr(word.rfind('\\') + 1);
    base = base.substr(0, base.find('.'));
    return {base + ".ICN", std::string(d[entry]) + "\\" + base + ".ICN", word + ".ICN", d[entry]};
}

} // namespace kestrel
