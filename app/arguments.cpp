#include "app/arguments.h"

#include "app/entries.h"
#include "app/hexnum.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace kestrel {
namespace {

constexpr char kBatchName[] = "ksexe.bat";
constexpr int kBatchLetter = 4;
constexpr int16_t kDefaultMode = 2;

enum Position { kList = 1, kSelection, kLetter, kReturnFile, kMode, kOldMode, kOldSel };

bool ValidMode(int16_t mode) {
    return (mode >= 1 && mode <= 9) || (mode >= -3 && mode <= -1) || (mode >= -13 && mode <= -11);
}

} // namespace

int16_t DecimalArg(const char* text) {
    // atol's long into a 16-bit int keeps the low 16 bits: 65539 is 3.
    const long long v = std::strtoll(text, nullptr, 10);
    return static_cast<int16_t>(static_cast<uint16_t>(v));
}

void KeyCodes(int argc, const char* const* argv, uint16_t (&c)[kPushCodes + 1]) {
    int n = 0;
    for (int i = 2; i < argc && n < kPushCodes; ++i) {
        uint16_t code;
        if (!ReadHex(argv[i], &code)) continue;
        if (code == 0) break;
        c[n++] = code;
    }
    c[n] = 0;
}

const char* LongPath(int argc, const char* const* argv) {
    const struct {
        int position;
        size_t size;
    } paths[] = {{0, sizeof exefile}, {kList, sizeof datafile}, {kReturnFile, sizeof old_file}};
    for (const auto& path : paths)
        if (argc > path.position && std::strlen(argv[path.position]) >= path.size)
            return argv[path.position];
    return nullptr;
}

void TakeArguments(int argc, const char* const* argv) {
    InitBlank(60);
    t_clp[0] = p_clp[0] = d_clp[0] = '\0';
    sep = 1;
    CopyText(datafile, argc > kList ? argv[kList] : kDefaultMenu);
    CopyText(lastfile, kDefaultMenu);
    CopyText(exefile, argc > 0 ? argv[0] : "");
    CopyText(batchfile, kBatchName);
    // The letter becomes part of a file name: only a letter or digit.
    if (argc > kLetter && std::isalnum(static_cast<unsigned char>(argv[kLetter][0])))
        batchfile[kBatchLetter] = argv[kLetter][0];
    if (argc > kMode) {
        dispmode = DecimalArg(argv[kMode]);
        if (!ValidMode(dispmode)) dispmode = kDefaultMode;
    }
    if (argc > kOldMode) old_mode = DecimalArg(argv[kOldMode]);
    if (argc > kOldSel) old_sel = DecimalArg(argv[kOldSel]);
}

bool SelectionGiven(int argc) {
    return argc > kSelection;
}

bool TakeLateArguments(int argc, const char* const* argv) {
    bool redraw = false;
    if (SelectionGiven(argc) && items >= 0) {
        // A negative selection selects nothing, so Enter launches nothing.
        const int16_t s = DecimalArg(argv[kSelection]);
        sel = s > items ? items : s;
        redraw = true;
    }
    if (argc > kReturnFile) CopyText(old_file, argv[kReturnFile]);
    return redraw;
}

} // namespace kestrel
