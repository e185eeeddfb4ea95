// A menu entry's ".ICN" icon file: any bytes, drawn where the list draws
// icons in every menu layout: both icon columns, the first and last rows and
// the rows just past them. Property checked: the layouts without icons draw
// none.
#include "app/display.h"
#include "app/entries.h"
#include "app/layout.h"
#include "fuzz/scratch_palmtop.h"
#include "platform/dos/host.h"
#include "platform/machine/image.h"
#include "toolkit/misc/palinit.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace kestrel;

machine::Image* image = nullptr;
std::string drive;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    image = ScratchPalmtop("disp_icon", &drive);
    if (!PalInit(1)) std::abort();
    InitBlank(60);
    for (int i = 0; i < 12; ++i) {
        CopyText(t[i], "Entry");
        CopyText(p[i], i % 3 ? "EDIT.COM NOTES.TXT" : "C:\\TOOLS\\EDIT.EXE");
        CopyText(d[i], "C:\\");
    }
    items = 11;
    sel = 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::ofstream(drive + "/edit.icn", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    for (int16_t mode = 1; mode <= kLayouts; ++mode) {
        dispmode = mode;
        const Layout& l = kLayoutTable[mode - 1];
        const gfx::Plane before = image->plane;
        // The rows at both ends of the list and one past each; rows between
        // differ from these only in where they lie.
        const int last = l.maxlin;
        for (int row : {-1, 0, 1, last - 2, last - 1, last})
            for (int s : {row, row + 1})
                DispIcon(static_cast<int16_t>(s < 0 ? 0 : s),
                         static_cast<int16_t>(row * l.spacing + l.yoff));
        if (!l.icons && std::memcmp(&before, &image->plane, sizeof before)) std::abort();
    }
    return 0;
}
