// The bridge to the System Manager's clipboard. The order of the service
// calls is the clipboard's protocol: open, then either start a content under
// an owner and write one representation, or look one up and read it; close.
#include "toolkit/dialog/dialog.h"

#include "toolkit/misc/palinit.h"
#include "toolkit/sm_svc/sm_svc.h"

#include "platform/machine/sysmgr.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kOwner[] = "IhEdit";

} // namespace

void Str2Clip(const char* s) {
    if (!CheckSysMgr() || pCsvc(sysmgr::kClipOpen) != sysmgr::kOk) return;
    if (pCsvc(sysmgr::kClipNew, kOwner) == sysmgr::kOk) {
        pCsvc(sysmgr::kClipBeginRep, sysmgr::kTextRep);
        pCsvc(sysmgr::kClipWrite, s, std::strlen(s)); // the bytes, no terminator
        pCsvc(sysmgr::kClipEndRep);
    }
    pCsvc(sysmgr::kClipClose);
}

void Clip2Str(char* s, int MaxLen) {
    if (!CheckSysMgr() || pCsvc(sysmgr::kClipOpen) != sysmgr::kOk) return;
    uint16_t index = 0, length = 0;
    if (pCsvc(sysmgr::kClipFindRep, sysmgr::kTextRep, &index, &length) == sysmgr::kOk) {
        const int n = std::min<int>(std::max(MaxLen, 0), length);
        // A failed read leaves s as it was rather than ending it after
        // bytes that were never read.
        if (pCsvc(sysmgr::kClipRead, index, 0, s, n) == sysmgr::kOk) s[n] = '\0';
    }
    pCsvc(sysmgr::kClipClose);
}
