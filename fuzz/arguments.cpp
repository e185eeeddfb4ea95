// The launcher's command line: any bytes, one argument per line (at most
// 20), read as the restart positions or as the /K switch's key codes.
// Properties checked: the state lands within its ranges and buffers, the
// keyboard ring holds at most the 15 keys it can, and a launch batch file
// made from that state is whole lines of text.
#include "app/arguments.h"
#include "app/batch.h"
#include "app/entries.h"
#include "app/keybuf.h"
#include "app/mainloop.h"
#include "fuzz/check.h"
#include "fuzz/scratch_palmtop.h"
#include "platform/dos/host.h"
#include "platform/machine/image.h"
#include "platform/machine/keyboard.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace kestrel;

machine::Image* image = nullptr;
std::string drive;

bool Terminated(const char* text, size_t size) {
    return std::memchr(text, 0, size) != nullptr;
}

bool ValidMode(int mode) {
    return (mode >= 1 && mode <= 9) || (mode >= -3 && mode <= -1) || (mode >= -13 && mode <= -11);
}

void CheckBatch(const std::string& text) {
    Check(text.empty() || text.back() == '\n');
    Check(text.find('\0') == std::string::npos);
}

void KeySwitch(int argc, const char* const* argv) {
    uint16_t c[kPushCodes + 1];
    KeyCodes(argc, argv, c);
    int n = 0;
    while (c[n] != 0) {
        ++n;
        Check(n <= kPushCodes);
    }
    keypush(c);
    Check(machine::KeysBuffered(*image) == n);
    for (int i = 0; i < n; ++i) {
        uint16_t code;
        Check(machine::TakeKey(*image, &code) && code == c[i]);
    }
}

void Restart(int argc, const char* const* argv) {
    GoHome(argv[0]);
    Check(Terminated(image->dos.cwd[image->dos.current_drive], machine::kDosPathMax));
    TakeArguments(argc, argv);
    Check(ValidMode(dispmode));
    Check(Terminated(datafile, sizeof datafile) && Terminated(exefile, sizeof exefile) &&
          Terminated(lastfile, sizeof lastfile) && Terminated(batchfile, sizeof batchfile));
    Check(std::strlen(batchfile) == 9);
    // A small menu, as ReadItems would leave it.
    items = static_cast<int16_t>(argc % 4 - 1);
    sel = items >= 0 ? 0 : -1;
    for (int i = 0; i <= items; ++i) {
        CopyText(p[i], argv[argc - 1]);
        CopyText(d[i], argv[i % argc]);
        f[i] = static_cast<int16_t>(0x200 | i * 0x41);
    }
    TakeLateArguments(argc, argv);
    // A negative selection selects nothing; none beyond the last entry.
    Check(items < 0 ? sel == -1 : sel <= items);
    Check(Terminated(old_file, sizeof old_file));
    if (sel >= 0) CheckBatch(EntryBatch(sel));
    f_def = static_cast<int16_t>(argc << 6 | 0x200);
    CheckBatch(ResetBatch());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    image = ScratchPalmtop("args", &drive);
    std::string folder = drive + "/kestrel";
    mkdir(folder.c_str(), 0755);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (args.size() < 20) {
        const size_t end = rest.find('\n');
        args.emplace_back(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(args.size());
    image->dos.current_drive = 2;
    std::strcpy(image->dos.cwd[2], "\\");
    dispmode = 2;
    old_sel = old_mode = 0;
    if (argc > 1 && argv[1][0] == '/' && (argv[1][1] == 'k' || argv[1][1] == 'K'))
        KeySwitch(argc, argv.data());
    else
        Restart(argc, argv.data());
    return 0;
}
