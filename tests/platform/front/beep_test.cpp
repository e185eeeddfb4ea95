// The beep's sound at the four volume settings of register 1Eh.
#include "platform/front/beep.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

int Peak(const std::vector<int16_t>& samples) {
    int peak = 0;
    for (int16_t s : samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

TEST(BeepTest, TheVolumeBitsSetTheLoudnessAndOffIsSilent) {
    EXPECT_TRUE(front::BeepSamples(0x00).empty());
    EXPECT_TRUE(front::BeepSamples(0x3F).empty()); // the other bits do not matter
    int last = 0;
    for (uint8_t volume : {0x40, 0x80, 0xC0}) {
        const std::vector<int16_t> samples = front::BeepSamples(volume);
        EXPECT_EQ(samples.size(), size_t{front::kBeepRate * front::kBeepMs / 1000}) << int{volume};
        EXPECT_GT(Peak(samples), last) << int{volume};
        last = Peak(samples);
    }
    // A tone, not a click: it changes sign kBeepHz times a second, twice a period.
    const std::vector<int16_t> samples = front::BeepSamples(0x80);
    int changes = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        changes += (samples[i] < 0) != (samples[i - 1] < 0);
    EXPECT_NEAR(changes, 2 * front::kBeepHz * front::kBeepMs / 1000, 2);
}

} // namespace
