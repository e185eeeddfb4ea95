// The help file: any bytes as "kestrel.hlp", read page by page as the
// viewer reads it, then paged through in the viewer's window. Properties
// checked: a page has at most twelve rows of at most 79 characters, a page
// from any row holds the rows that reading from the start gives there, and
// leaving the viewer gives the screen back.
#include "app/help.h"
#include "fuzz/check.h"
#include "fuzz/scratch_palmtop.h"
#include "platform/dos/host.h"
#include "platform/machine/image.h"
#include "platform/machine/keyboard.h"
#include "toolkit/misc/palinit.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

machine::Image* image = nullptr;
std::string drive;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    image = ScratchPalmtop("help", &drive);
    if (!PalInit(1)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::ofstream(drive + "/kestrel.hlp", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Every page up to the first that is not full.
    std::vector<std::string> all, rows;
    for (int first = 0;; first += 12) {
        Check(kestrel::HelpRows(first, &rows));
        Check(rows.size() <= 12);
        for (const std::string& row : rows) {
            Check(row.size() <= 79 && row.find('\n') == std::string::npos);
            all.push_back(row);
        }
        if (rows.size() < 12 || first > static_cast<int>(size)) break;
    }
    // A page from the middle of the rows holds the same rows.
    if (all.size() > 5) {
        Check(kestrel::HelpRows(5, &rows) && 5 + rows.size() <= all.size());
        for (size_t r = 0; r < rows.size(); ++r)
            Check(rows[r] == all[5 + r]);
    }
    // Drawing is slow, so the viewer shows one input in eight (by its
    // first byte), two pages of it, forward and back.
    if (size == 0 || data[0] % 8 != 0) return 0;
    const gfx::Plane before = image->plane;
    for (uint16_t left; machine::TakeKey(*image, &left);) {
    }
    for (uint16_t key : {0x5000, 0x4900, 0x011B})
        machine::PushKey(*image, key);
    kestrel::DisplayHelp();
    Check(machine::KeysBuffered(*image) == 0);
    Check(std::memcmp(&before, &image->plane, sizeof before) == 0);
    return 0;
}
