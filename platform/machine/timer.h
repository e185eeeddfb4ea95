// The PC's timer as one process of the palmtop sees it: counter 0 of the
// 8253 counting down at 1,193,182 Hz (port 40h, latched by port 43h), one
// tick of 65,536 counts (54.925 ms), and the BIOS's tick count since
// midnight at 0040:006C that int 1Ah AH=00h reads.
#pragma once

#include <cstdint>

namespace machine {

inline constexpr uint64_t kTimerHz = 1'193'182;
inline constexpr int64_t kTickNs = 54'925'439; // 65,536 counts of the timer
inline constexpr uint32_t kTicksPerDay = 0x1800B0;

// Where the timer's time comes from. Without one, the host's clock, and
// int 1Ah sets the count from the time of day at each read. A DOS
// program's emulator gives its own time (its instructions under a fixed
// clock) and moves the count on itself, as the timer interrupt does.
class TimerSource {
  public:
    // Nanoseconds of the timer's time, from any start.
    virtual int64_t TimerNs() const = 0;

  protected:
    ~TimerSource() = default;
};

// null: the host's clock again.
void UseTimer(const TimerSource* source);

} // namespace machine
