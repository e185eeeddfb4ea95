// The bridge to the System Manager's clipboard. The order of the service
// calls is the clipboard's protocol: open, then either start a content under
// an owner and write one representation, or look one up and read it; close.
#include "toolkit/dialog/dialog.h"

#include "toolkit/misc/palinit.h"
#include "toolkit/sm_svc/sm_svc.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint16_t kOpen = 0x4701;
constexpr uint16_t kClose = 0x4702;
constexpr uint16_t kNewContent = 0x4703;
constexpr uint16_t kBeginRep = 0x4705;
constexpr uint16_t kEndRep = 0x4706;
constexpr uint16_t kFindRep = 0x4708;
constexpr uint16_t kWrite = 0x4709;
constexpr uint16_t kRead = 0x470A;

constexpr char kOwner[] = "IhEdit";
constexpr char kText[] = "TEXT";

} // namespace

void Str2Clip(const char* s) {
    if (!CheckSysMgr() || pCsvc(kOpen) != 0) return;
    if (pCsvc(kNewContent, kOwner) == 0) {
        pCsvc(kBeginRep, kText);
        pCsvc(kWrite, s, std::strlen(s)); // the bytes, no terminator
        pCsvc(kEndRep);
    }
    pCsvc(kClose);
}

void Clip2Str(char* s, int MaxLen) {
    if (!CheckSysMgr() || pCsvc(kOpen) != 0) return;
    uint16_t index = 0, length = 0;
    if (pCsvc(kFindRep, kText, &index, &length) == 0) {
        const int n = std::min<int>(std::max(MaxLen, 0), length);
        // A failed read leaves s as it was rather than ending it after
        // bytes that were never read.
        if (pCsvc(kRead, index, 0, s, n) == 0) s[n] = '\0';
    }
    pCsvc(kClose);
}
