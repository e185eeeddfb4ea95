#include "demo/programs/pager.h"

#include "demo/programs/conio.h"

#include <algorithm>

namespace view {

constexpr int kTab = 8;

dos::Error LoadText(const char* path, std::vector<std::string>* lines) {
    int handle;
    if (dos::Error e = dos::Open(path, dos::kRead | dos::kText, &handle)) return e;
    lines->clear();
    std::string line;
    bool open_line = false;
    char piece[256];
    size_t length;
    dos::Error e;
    while ((e = dos::ReadLine(handle, piece, sizeof piece, &length)) == dos::kOk) {
        for (const char* c = piece; c < piece + length; ++c) {
            if (*c == '\n') {
                lines->push_back(line);
                line.clear();
                open_line = false;
                continue;
            }
            open_line = true;
            if (*c == '\t')
                line.append(kTab - line.size() % kTab, ' ');
            else
                line += *c;
        }
    }
    dos::Close(handle);
    if (open_line) lines->push_back(line);
    return e == dos::kEndOfFile ? dos::kOk : e;
}

int Pager::LastTop() const {
    return std::max(0, static_cast<int>(lines.size()) - page);
}

bool Pager::Key(uint16_t code) {
    switch (code) {
    case conio::kEsc:
    case conio::kF10: return false;
    case conio::kUp: top -= 1; break;
    case conio::kDown:
    case conio::kEnter: top += 1; break;
    case conio::kPgUp: top -= page; break;
    case conio::kPgDn: top += page; break;
    case conio::kHome: top = 0; break;
    case conio::kEnd: top = LastTop(); break;
    default:
        switch (code & 0xFF) {
        case ' ': top += page; break;
        case 'q':
        case 'Q': return false;
        default: break;
        }
    }
    top = std::clamp(top, 0, LastTop());
    return true;
}

} // namespace view
