// Message boxes: the title, the message (with its "|" lines) and the button
// syntax from the input, with and without an input field. Keys wait in the
// ring for every way a box can end, so no box waits for ever.
#include "toolkit/misc/msgbox.h"
#include "platform/machine/image.h"
#include "platform/machine/keyboard.h"
#include "toolkit/misc/palinit.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

machine::Image* image = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    image = machine::CreateAnonymous({});
    if (!image) std::abort();
    machine::Use(image);
    if (!PalInit(1)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t a = text.find('\n'), b = a == text.npos ? a : text.find('\n', a + 1);
    const std::string title(text.substr(0, a));
    const std::string message(a == text.npos ? "" : text.substr(a + 1, b - a - 1));
    const std::string buttons(b == text.npos ? "" : text.substr(b + 1));
    const uint16_t keys[] = {0x3920, 0x1C0D, 0x011B, 0x4300, 0x4400};
    for (uint16_t left; machine::TakeKey(*image, &left);) {
    }
    for (int i = 0; i < 15; ++i)
        machine::PushKey(*image, keys[(data[0] + i) % 5]);
    char input[MSGBOX_INPMAX] = "typed";
    const int r = MsgBox(title.c_str(), "%s", data[0] & 1 ? input : nullptr,
                         buttons.empty() ? nullptr : buttons.c_str(), message.c_str());
    if (r < -2 || r > 4 || std::memchr(input, 0, sizeof input) == nullptr) std::abort();
    return 0;
}
