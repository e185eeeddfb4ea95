// The time a DOS program's timer shows and the pace it runs at, both told
// by its instruction count.
#pragma once

#include "platform/machine/image.h"

#include <cstdint>

namespace emu {

// The real palmtop's pace: a 7.9 MHz 80186 takes 16 clocks for a delay
// loop's DEC and JNZ, 8 clocks an instruction.
inline constexpr uint64_t kPalmtopInstructionsPerSecond = 7'900'000 / 8;

// The host's monotonic clock, in nanoseconds.
int64_t HostNs();

// The timer's time and when its next tick is due. With a fixed clock it is
// the program's own instructions at the palmtop's pace and the waits HLT
// skipped, so a run gets the same ticks at the same instructions every
// time; otherwise it is the host's clock.
class ProgramClock {
  public:
    explicit ProgramClock(const machine::Image& image) : image_(image) {}
    int64_t Ns(uint64_t instructions) const;
    // The first tick comes a tick's time from now.
    void Start(uint64_t instructions);
    // Whether a tick is due; if so the next is set, a tick on. Ticks missed
    // while the host was busy elsewhere are not made up for.
    bool TickDue(uint64_t instructions);
    // HLT waits for the next interrupt: the timer's, at the latest. With a
    // fixed clock the wait is time skipped, not slept.
    void Halt(uint64_t instructions);

  private:
    const machine::Image& image_;
    int64_t next_tick_ns_ = 0;
    int64_t skipped_ns_ = 0;
};

// Keeps a run at `speed` times the real palmtop by instruction count: it
// runs in slices of a millisecond of the palmtop's instructions, each
// ending no earlier than the palmtop's would. Speed 0 runs in long slices
// as fast as the host goes.
class Pacer {
  public:
    Pacer(int speed, uint64_t instructions);
    // How many instructions to run before the next look at the clock.
    uint64_t Slice() const { return slice_; }
    // After a slice: waits until the palmtop would have come this far.
    void Keep(uint64_t instructions);

  private:
    uint64_t rate_;
    uint64_t slice_;
    int64_t pace_ns_;
    uint64_t pace_count_;
};

} // namespace emu
