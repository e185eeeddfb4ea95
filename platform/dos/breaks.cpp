#include "platform/dos/dos.h"
#include "platform/machine/image.h"
#include "platform/machine/keyboard.h"

namespace dos {
namespace {

constexpr uint8_t kCtrlC = 0x03;

} // namespace

bool CheckBreak() {
    machine::Image& image = machine::Current();
    uint16_t key = 0;
    const bool waiting = machine::PeekKey(image, &key);
    if (__atomic_exchange_n(&image.ctrl_break, 0, __ATOMIC_SEQ_CST)) {
        // DOS's console driver drops the mark; nothing is typed by it.
        if (waiting && key == machine::kBreakMark) machine::TakeKey(image, &key);
        return true;
    }
    if (!waiting || (key & 0xFF) != kCtrlC) return false;
    machine::TakeKey(image, &key);
    return true;
}

} // namespace dos
