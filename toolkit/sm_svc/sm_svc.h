// The System Manager's service entry (interrupt 7Eh): a 16-bit service
// number followed by the service's own arguments, pointers and 16-bit
// values, in their order; the result is the service's AX. Call it only
// after CheckSysMgr returned 1.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>

// The service routine every PCSVC starts out pointing at.
uint16_t c_service_asm(uint16_t Service, std::initializer_list<uintptr_t> Args);

// A far entry to the service routine that takes the arguments as a C
// caller pushes them: pCsvc(sysmgr::kClipWrite, s, strlen(s)).
struct PCSVC {
    uint16_t (*entry)(uint16_t, std::initializer_list<uintptr_t>);

    template <class... A> uint16_t operator()(uint16_t Service, A... args) const {
        return entry(Service, {Arg(args)...});
    }

  private:
    // A pointer passes as its address, a number as the 16-bit word pushed.
    template <class T> static uintptr_t Arg(T v) {
        static_assert(std::is_pointer_v<T> || std::is_integral_v<T>);
        if constexpr (std::is_pointer_v<T>)
            return reinterpret_cast<uintptr_t>(v);
        else
            return static_cast<uint16_t>(v);
    }
};

extern PCSVC pCsvc;
