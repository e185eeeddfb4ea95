/*
 * Turns an instruction count into timer time and into host sleeps. Start sets the first deadline,
 * which TickDue then moves on and Halt waits for. Pacer shares no state with that: it measures
 * from its own pair of host time and count.
 */
#include "platform/emu/timing.h"

#include "platform/machine/timer.h"

#include <unistd.h>

#include <algorithm>
#include <ctime>

namespace emu {
namespace {

constexpr uint64_t kSlice = 20000; // instructions between looks at the clock, unpaced
constexpr int64_t kBehindNs = 50'000'000;
constexpr uint64_t kNsPerSecond = 1'000'000'000ULL;

} // namespace

int64_t HostNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

int64_t ProgramClock::Ns(uint64_t count) const {
    if (!image_.fixed_clock) return HostNs();
    constexpr uint64_t kRate = kPalmtopInstructionsPerSecond;
    // Whole seconds are split off so the product with a billion cannot overflow: 1,481,250
    // instructions give 1 s plus 493,750 / 987,500 s, 1.5 s.
    return static_cast<int64_t>(count / kRate * kNsPerSecond +
                                count % kRate * kNsPerSecond / kRate) +
           skipped_ns_;
}

void ProgramClock::Start(uint64_t instructions) {
    next_tick_ns_ = Ns(instructions) + machine::kTickNs;
}

bool ProgramClock::TickDue(uint64_t instructions) {
    const int64_t now = Ns(instructions);
    if (now < next_tick_ns_) return false;
    // Up to one tick late, the next deadline counts from the old one, so lateness does not add up.
    next_tick_ns_ = now - next_tick_ns_ > machine::kTickNs ? now + machine::kTickNs
                                                           : next_tick_ns_ + machine::kTickNs;
    return true;
}

void ProgramClock::Halt(uint64_t instructions) {
    const int64_t wait = next_tick_ns_ - Ns(instructions);
    // The skipped wait brings Ns exactly to the deadline, so TickDue holds at the same count.
    if (wait > 0 && image_.fixed_clock)
        skipped_ns_ += wait;
    else if (wait > 0)
        usleep(static_cast<useconds_t>(wait / 1000));
}

// rate_ must be declared before slice_, which is computed from it; speed 1 gives slices of 987
// instructions.
Pacer::Pacer(int speed, uint64_t instructions)
    : rate_(kPalmtopInstructionsPerSecond * static_cast<uint64_t>(speed)),
      slice_(speed ? std::max<uint64_t>(rate_ / 1000, 1) : kSlice), pace_ns_(HostNs()),
      pace_count_(instructions) {}

void Pacer::Keep(uint64_t instructions) {
    if (!rate_) return;
    const int64_t due =
        pace_ns_ + static_cast<int64_t>((instructions - pace_count_) * kNsPerSecond / rate_);
    const int64_t now = HostNs();
    if (due > now) {
        const timespec until{static_cast<time_t>(due / 1'000'000'000),
                             static_cast<long>(due % 1'000'000'000)};
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
    } else if (now - due > kBehindNs) {
        // Time spent waiting for a key or the host is not made up for in a
        // burst.
        pace_ns_ = now;
        pace_count_ = instructions;
    }
}

} // namespace emu
