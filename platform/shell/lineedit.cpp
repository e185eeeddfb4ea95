#include "platform/shell/lineedit.h"

#include "platform/dos/kernel.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/pc.h"
#include "platform/shell/batch.h"

namespace shell {
namespace {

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

namespace {

// The prompt's keys and echo: what was written before is shown before each
// wait; a break drops the line.
class PromptTerminal : public dos::Terminal {
  public:
    explicit PromptTerminal(Output& out) : out_(out) {}
    int Key() override { return ReadKey(out_); }
    void Show(std::string_view text) override { out_.Write(text); }
    bool Break() override { return true; }

  private:
    Output& out_;
};

} // namespace

std::string ReadCommandLine(Output& out, std::string* last) {
    PromptTerminal terminal(out);
    std::string line;
    switch (dos::EditLine(terminal, kMaxLine, &line, last ? *last : std::string())) {
    case dos::LineEnd::kBreak:
    case dos::LineEnd::kGivenUp: return "";
    case dos::LineEnd::kEnter:
    case dos::LineEnd::kCtrlZ: break;
    }
    out.Write("\r\n");
    if (last) *last = line;
    return line;
}

} // namespace shell
