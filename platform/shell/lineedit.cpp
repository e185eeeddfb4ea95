#include "platform/shell/lineedit.h"

#include "platform/dos/dos.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/pc.h"
#include "platform/shell/batch.h"

namespace shell {
namespace {

constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kEnter = 0x0D;
constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kCtrlC = 0x03;

// Whether a key waits in the keyboard buffer; *key gets it, left there.
bool KeyWaiting(uint16_t* key) {
    pc::Regs r;
    r.ax = 0x0100;
    pc::Int86(0x16, r);
    *key = r.ax;
    return !(r.flags & pc::kFlagZero);
}

} // namespace

uint16_t ReadKey(Output& out) {
    uint16_t key;
    if (!KeyWaiting(&key)) out.Flush(); // no key yet: the wait begins
    pc::Regs r;
    r.ax = 0x0000;
    pc::Int86(0x16, r);
    return r.ax;
}

std::string ReadCommandLine(Output& out) {
    std::string line;
    for (;;) {
        const uint16_t key = ReadKey(out);
        // Ctrl+C, or Ctrl+Break (0000h, with DOS's break flag set), drops
        // the line as DOS's break does: "^C", and the line is empty.
        if (key == machine::kBreakMark && dos::CheckBreak()) {
            out.Write("^C\r\n");
            return "";
        }
        const uint8_t c = pc::Lo(key);
        switch (c) {
        case kCtrlC: out.Write("^C\r\n"); return "";
        case kEnter: out.Write("\r\n"); return line;
        case kBackspace:
            if (!line.empty()) {
                line.pop_back();
                out.Write("\b \b");
            }
            break;
        case kEsc:
            // DOS marks the dropped line with a backslash and goes on below.
            out.Write("\\\r\n");
            line.clear();
            break;
        default:
            // Keys without a character (cursor and function keys) and
            // control characters do nothing; a full line takes no more.
            if (c >= ' ' && line.size() < kMaxLine) {
                line += static_cast<char>(c);
                out.Write(std::string_view(&line.back(), 1));
            }
            break;
        }
    }
}

} // namespace shell
