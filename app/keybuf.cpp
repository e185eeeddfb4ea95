#include "app/keybuf.h"

#include "platform/machine/pc.h"

namespace kestrel {
namespace {

// BIOS data area: the keyboard ring's head and tail pointers (offsets from
// segment 0040h, so below 100h: only their low bytes are written) and its
// first word.
constexpr uint16_t kBiosSeg = 0x0040;
constexpr uint16_t kKbdHead = 0x001A;
constexpr uint16_t kKbdTail = 0x001C;
constexpr uint8_t kKbdBuf = 0x1E;

// Fills the ring from the start with n words, interrupts off, so the BIOS
// never sees a half-written buffer.
template <typename Word> void Fill(int n, Word word) {
    pc::Disable();
    pc::PokeB(kBiosSeg, kKbdHead, kKbdBuf);
    pc::PokeB(kBiosSeg, kKbdTail, kKbdBuf);
    for (int i = 0; i < n; ++i)
        pc::PokeW(kBiosSeg, static_cast<uint16_t>(kKbdBuf + 2 * i), word(i));
    pc::PokeB(kBiosSeg, kKbdHead, kKbdBuf);
    pc::PokeB(kBiosSeg, kKbdTail, static_cast<uint8_t>(kKbdBuf + 2 * n));
    pc::Enable();
}

} // namespace

void keystuff(const char* cmd) {
    int n = 0;
    while (n < kKeyBufKeys && cmd[n] != '\0')
        ++n;
    Fill(n, [cmd](int i) { return static_cast<uint16_t>(static_cast<unsigned char>(cmd[i])); });
}

void keypush(const uint16_t* c) {
    int n = 0;
    while (n < kKeyBufKeys && c[n] != 0)
        ++n;
    Fill(n, [c](int i) { return c[i]; });
}

} // namespace kestrel
