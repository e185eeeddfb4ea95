// Menu files and extension tables: any bytes read as each, then saved and
// read again. Properties checked: no field runs past its slot, the list
// holds at most 101 entries with the selection on one of them, and what the
// launcher saves reads back as the same list and saves as the same bytes.
#include "app/entries.h"
#include "app/menufile.h"
#include "fuzz/check.h"
#include "fuzz/scratch_palmtop.h"
#include "platform/dos/host.h"
#include "platform/machine/image.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace kestrel;

machine::Image* image = nullptr;
std::string drive;

std::string HostBytes(const char* name) {
    std::ifstream in(drive + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The whole list as text, to compare two readings.
std::string Table(bool menu) {
    std::string all = menu ? std::string(ftitle) + '\0' + std::to_string(f_def) : "";
    for (int i = 0; i <= items; ++i) {
        Check(std::memchr(t[i], 0, kTextSize) && std::memchr(p[i], 0, kTextSize) &&
              std::memchr(d[i], 0, kTextSize));
        all += std::string(t[i]) + '\0' + p[i] + '\0' + d[i] + '\0' + std::to_string(k[i]) + '\0' +
               std::to_string(f[i]) + '\n';
    }
    return all;
}

void CheckList() {
    Check(items >= -1 && items < kSlots);
    Check(items < 0 ? sel == -1 : sel >= 0 && sel <= items);
    Check(std::memchr(ftitle, 0, sizeof ftitle) && std::memchr(title, 0, sizeof title));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    image = ScratchPalmtop("menu", &drive);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::ofstream(drive + "/in.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    sep = 1;
    old_sel = 0;
    CopyText(lastfile, "C:\\MENUS\\SUB.DAT");

    Check(LoadMenu("C:\\IN.DAT"));
    CheckList();
    const std::string menu = Table(true);
    Check(SaveMenu("C:\\OUT.DAT"));
    const std::string saved = HostBytes("out.dat");
    Check(LoadMenu("C:\\OUT.DAT"));
    CheckList();
    Check(Table(true) == menu);
    Check(SaveMenu("C:\\OUT.DAT") && HostBytes("out.dat") == saved);

    Check(LoadExtTable("C:\\IN.DAT"));
    CheckList();
    const std::string table = Table(false);
    Check(SaveExtTable("C:\\OUT.DAT"));
    Check(LoadExtTable("C:\\OUT.DAT"));
    Check(Table(false) == table);
    return 0;
}
