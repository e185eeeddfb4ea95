#include "tests/toolkit/keyscript.h"

#include "platform/machine/keyboard.h"
#include "toolkit/misc/keyboard.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

KeyScript::KeyScript(machine::Image& image, std::vector<uint16_t> keys)
    : image_(image), keys_(std::move(keys)) {
    screens_.reserve(keys_.size()); // never moves while the feeder writes
    thread_ = std::thread([this] { Feed(); });
}

KeyScript::~KeyScript() {
    stop_ = true;
    thread_.join();
}

void KeyScript::Feed() {
    while (!stop_) {
        const uint32_t seen = machine::WantSeq(image_);
        if (!machine::KeyWanted(image_)) {
            machine::WaitKeyWanted(image_, seen, 20);
            continue;
        }
        if (next_ == keys_.size()) {
            std::fprintf(stderr, "The key script ran out while the program waits for a key.\n");
            std::_Exit(3);
        }
        // The program is blocked in its keyboard read: the screen is still.
        // Counted before it is stored: the program may be done with it at once.
        screens_.push_back(image_.plane);
        machine::PushKey(image_, keys_[next_++]);
    }
}

namespace key {

uint16_t Ch(char c) {
    const int up = std::toupper(static_cast<unsigned char>(c));
    const uint8_t scan = up >= 'A' && up <= 'Z' ? AltCodes[up - 'A'] : 0;
    return static_cast<uint16_t>(scan << 8 | static_cast<uint8_t>(c));
}

uint16_t Alt(char letter) {
    return AltKey(static_cast<unsigned char>(letter));
}

std::vector<uint16_t> Type(const char* s) {
    std::vector<uint16_t> keys;
    for (; *s; ++s)
        keys.push_back(Ch(*s));
    return keys;
}

} // namespace key
