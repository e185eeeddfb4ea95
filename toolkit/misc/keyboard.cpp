#include "toolkit/misc/keyboard.h"

#include "toolkit/lograph/lograph.h"
#include "toolkit/misc/palinit.h"

#include "platform/machine/pc.h"

#include <cctype>
#include <cstdlib>

const uint16_t* KStack[KSTACK_SLOTS];
int16_t KStackPtr = -1;

const uint8_t AltCodes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                              0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                              0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

namespace {

constexpr uint8_t kKeyboardInt = 0x16;

// The palmtop's enhanced services or the PC's standard ones.
uint16_t Function(uint8_t standard) {
    return pc::Word(Palmtop ? standard + 0x10 : standard, 0);
}

} // namespace

void PushKeys(const uint16_t* pKeys) {
    if (KStackPtr == KSTACK_SLOTS - 1) std::exit(-1);
    KStack[++KStackPtr] = pKeys;
}

uint16_t GetKey() {
    while (KStackPtr >= 0) {
        const uint16_t code = *KStack[KStackPtr]++;
        if (code) return code;
        --KStackPtr;
    }
    pc::Regs r;
    CallInt(kKeyboardInt, Function(0x00), 0, 0, 0, &r);
    // Whatever drew while the program waited, its recorded state holds again.
    RestoreState(&PalState);
    return r.ax;
}

int KeyWaiting() {
    for (int i = KStackPtr; i >= 0; --i)
        if (*KStack[i]) return 1;
    // The status call leaves the key in the buffer; ZF clear means a key.
    pc::Regs r;
    r.ax = Function(0x01);
    pc::Int86(kKeyboardInt, r);
    return !(r.flags & pc::kFlagZero);
}

uint16_t AltKey(unsigned char Letter) {
    const int c = std::toupper(Letter);
    if (c == '0') return 0x8100;
    if (c >= '1' && c <= '9') return static_cast<uint16_t>((c + 0x47) << 8);
    if (c >= 'A' && c <= 'Z') return static_cast<uint16_t>(AltCodes[c - 'A'] << 8);
    return 0;
}
