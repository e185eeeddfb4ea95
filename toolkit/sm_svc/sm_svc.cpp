#include "toolkit/sm_svc/sm_svc.h"

#include "platform/machine/pc.h"

uint16_t c_service_asm(uint16_t Service, std::initializer_list<uintptr_t> Args) {
    return pc::SysMgr(Service, Args);
}

PCSVC pCsvc = {c_service_asm};
