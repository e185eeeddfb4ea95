// VIEW FILE: pages through a text file on the text screen.
#include "demo/programs/conio.h"
#include "demo/programs/pager.h"

#include <algorithm>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: VIEW FILE\n", stderr);
        return 1;
    }
    view::Pager pager;
    if (dos::Error e = view::LoadText(argv[1], &pager.lines)) {
        std::fprintf(stderr, "VIEW: %s: %s\n", argv[1], dos::ErrorText(e));
        return 2;
    }
    const conio::Size size = conio::ScreenSize();
    pager.page = size.rows - 1;
    std::string name = argv[1];
    if (size_t slash = name.find_last_of("\\:"); slash != std::string::npos)
        name.erase(0, slash + 1);
    do {
        conio::ClearScreen();
        for (int r = 0; r < pager.page && pager.top + r < static_cast<int>(pager.lines.size());
             ++r) {
            conio::StartLine(r);
            conio::Put(conio::Fit(pager.lines[pager.top + r], size.cols));
        }
        const int last =
            std::min<int>(pager.top + pager.page, static_cast<int>(pager.lines.size()));
        char status[96];
        std::snprintf(status, sizeof status, "%s %d-%d/%zu  PgUp PgDn Esc", name.c_str(),
                      pager.lines.empty() ? 0 : pager.top + 1, last, pager.lines.size());
        conio::StartLine(size.rows - 1);
        // The last column of the last line would scroll the screen.
        conio::Put(conio::Fit(status, size.cols - 1));
    } while (pager.Key(conio::GetKey()));
    conio::ClearScreen();
    return 0;
}
