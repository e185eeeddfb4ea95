// Keys for a test, delivered as the headless runner does: one at a time,
// when the keyboard ring is empty and the program waits in a keyboard read.
// A program that waits once the script has run out ends the test process
// with a message instead of hanging.
#pragma once

#include "platform/gfx/plane.h"
#include "platform/machine/image.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

class KeyScript {
  public:
    KeyScript(machine::Image& image, std::vector<uint16_t> keys);
    ~KeyScript();
    KeyScript(const KeyScript&) = delete;
    KeyScript& operator=(const KeyScript&) = delete;

    // Keys not delivered yet.
    size_t Left() const { return keys_.size() - next_; }
    // The screen as it was when key i was asked for; read it once the
    // program is done with the keys.
    const gfx::Plane& Screen(size_t i) const { return screens_.at(i); }

  private:
    void Feed();

    machine::Image& image_;
    const std::vector<uint16_t> keys_;
    std::vector<gfx::Plane> screens_;
    std::atomic<size_t> next_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Key codes as the keyboard gives them.
namespace key {
inline constexpr uint16_t Enter = 0x1C0D, Esc = 0x011B, Space = 0x3920, Tab = 0x0F09;
inline constexpr uint16_t ShiftTab = 0x0F00, Backspace = 0x0E08;
inline constexpr uint16_t Home = 0x4700, Up = 0x4800, PgUp = 0x4900, Left = 0x4B00;
inline constexpr uint16_t Right = 0x4D00, End = 0x4F00, Down = 0x5000, PgDn = 0x5100;
inline constexpr uint16_t Ins = 0x5200, Del = 0x5300;
inline constexpr uint16_t Cut = 0xD400, Copy = 0xD500, Paste = 0xD600;
inline constexpr uint16_t F(int n) {
    return static_cast<uint16_t>(0x3B00 + 0x100 * (n - 1));
}
// A character key: the letter keys' scan codes, none for the others.
uint16_t Ch(char c);
uint16_t Alt(char letter);
// Every character of s as typed.
std::vector<uint16_t> Type(const char* s);
} // namespace key

// Runs f with the keys scripted and checks that it took all of them.
template <class F> auto Drive(machine::Image& image, std::vector<uint16_t> keys, F f) {
    KeyScript script(image, std::move(keys));
    auto result = f();
    EXPECT_EQ(script.Left(), 0u) << "keys left over";
    return result;
}
