// The DOS command "100": on the palmtop it starts the built-in application
// environment, which takes an application key from the keyboard buffer and
// opens that application. Here the applications are not present: it tells
// which one the key would open and waits for a key.
#include "app/keynames.h"
#include "platform/machine/pc.h"

#include <cstdio>

namespace {

constexpr uint8_t kKeyboard = 0x16;
constexpr uint16_t kRead = 0x1000;   // enhanced read, waits
constexpr uint16_t kStatus = 0x1100; // enhanced status, leaves the key

bool KeyWaiting() {
    pc::Regs r;
    r.ax = kStatus;
    pc::Int86(kKeyboard, r);
    return (r.flags & pc::kFlagZero) == 0;
}

uint16_t ReadKey() {
    pc::Regs r;
    r.ax = kRead;
    pc::Int86(kKeyboard, r);
    return r.ax;
}

} // namespace

int main() {
    if (!KeyWaiting()) {
        std::printf("Built-in applications: no application key waiting\n");
    } else {
        const uint16_t code = ReadKey();
        if (const char* name = kestrel::AppKeyName(code))
            std::printf("Built-in applications: %s\n", name);
        else
            std::printf("Built-in applications: key %04x opens no application\n", code);
    }
    std::printf("Press any key to return to DOS.\n");
    std::fflush(stdout);
    ReadKey();
    return 0;
}
