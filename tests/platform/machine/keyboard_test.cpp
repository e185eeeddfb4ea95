#include "platform/machine/keyboard.h"
#include "platform/machine/pc.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <vector>

namespace {

class KeyboardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        img_ = machine::CreateAnonymous({});
        machine::Use(img_);
    }
    void TearDown() override { machine::DestroyAnonymous(img_); }
    uint16_t Head() { return pc::PeekW(0x40, 0x1A); }
    uint16_t Tail() { return pc::PeekW(0x40, 0x1C); }
    machine::Image* img_ = nullptr;
};

TEST_F(KeyboardTest, RingHoldsFifteenKeysAndDropsTheSixteenth) {
    for (uint16_t k = 1; k <= 15; ++k)
        EXPECT_TRUE(machine::PushKey(*img_, k)) << k;
    EXPECT_FALSE(machine::PushKey(*img_, 16));
    EXPECT_EQ(machine::KeysBuffered(*img_), 15);
    uint16_t code;
    for (uint16_t k = 1; k <= 15; ++k) {
        ASSERT_TRUE(machine::TakeKey(*img_, &code));
        EXPECT_EQ(code, k);
    }
    EXPECT_FALSE(machine::TakeKey(*img_, &code));
}

TEST_F(KeyboardTest, PointersWrapFromTheEndOfTheBufferToItsStart) {
    uint16_t code;
    for (int i = 0; i < 15; ++i) {
        machine::PushKey(*img_, 0x1E61);
        machine::TakeKey(*img_, &code);
    }
    EXPECT_EQ(Head(), 0x1E + 2 * 15);
    ASSERT_TRUE(machine::PushKey(*img_, 0x3062)); // written at 3Ch
    EXPECT_EQ(Tail(), 0x1E);                      // wrapped past 3Eh
    ASSERT_TRUE(machine::PushKey(*img_, 0x2E63)); // written at 1Eh
    EXPECT_EQ(pc::PeekW(0x40, 0x3C), 0x3062);
    EXPECT_EQ(pc::PeekW(0x40, 0x1E), 0x2E63);
    ASSERT_TRUE(machine::TakeKey(*img_, &code));
    EXPECT_EQ(code, 0x3062);
    ASSERT_TRUE(machine::TakeKey(*img_, &code));
    EXPECT_EQ(code, 0x2E63);
    EXPECT_EQ(Head(), Tail());
}

TEST_F(KeyboardTest, StatusLeavesTheKeyAndReadTakesIt) {
    pc::Regs r;
    r.ax = 0x1100;
    pc::Int86(0x16, r);
    EXPECT_TRUE(r.flags & pc::kFlagZero);

    machine::PushKey(*img_, 0x1C0D);
    r = {};
    r.ax = 0x1100;
    pc::Int86(0x16, r);
    EXPECT_FALSE(r.flags & pc::kFlagZero);
    EXPECT_EQ(r.ax, 0x1C0D);
    EXPECT_EQ(machine::KeysBuffered(*img_), 1);
    r = {};
    r.ax = 0x1000;
    pc::Int86(0x16, r);
    EXPECT_EQ(r.ax, 0x1C0D);
    EXPECT_EQ(machine::KeysBuffered(*img_), 0);
}

TEST_F(KeyboardTest, KeysStuffedWithInterruptsOffAreRead) {
    // What a program does before it ends: store a line in the ring itself.
    pc::Disable();
    pc::PokeW(0x40, 0x1E, 0x0061);
    pc::PokeW(0x40, 0x20, 0x000D);
    pc::PokeB(0x40, 0x1A, 0x1E);
    pc::PokeB(0x40, 0x1C, 0x22);
    pc::Enable();
    EXPECT_EQ(machine::WaitKey(*img_), 0x0061);
    EXPECT_EQ(machine::WaitKey(*img_), 0x000D);
}

TEST_F(KeyboardTest, TwoProcessesPassAThousandKeysWithoutLossOrDuplicates) {
    constexpr int kKeys = 1000;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t reader = fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        close(fds[0]);
        for (int i = 0; i < kKeys; ++i) {
            uint16_t k = machine::WaitKey(*img_);
            if (write(fds[1], &k, sizeof k) != sizeof k) _exit(2);
        }
        _exit(0);
    }
    close(fds[1]);
    // The parent and a second writer push at the same time.
    pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        for (int i = 1; i < kKeys; i += 2)
            while (!machine::PushKey(*img_, static_cast<uint16_t>(i)))
                usleep(50);
        _exit(0);
    }
    for (int i = 0; i < kKeys; i += 2)
        while (!machine::PushKey(*img_, static_cast<uint16_t>(i)))
            usleep(50);

    std::vector<uint16_t> got;
    uint16_t k;
    while (read(fds[0], &k, sizeof k) == sizeof k)
        got.push_back(k);
    close(fds[0]);
    int status;
    waitpid(writer, &status, 0);
    waitpid(reader, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_EQ(got.size(), static_cast<size_t>(kKeys));
    EXPECT_EQ(std::set<uint16_t>(got.begin(), got.end()).size(), static_cast<size_t>(kKeys));
    // Each writer's keys arrive in the order it pushed them.
    int last_even = -2, last_odd = -1;
    for (uint16_t v : got) {
        int& last = v % 2 ? last_odd : last_even;
        EXPECT_GT(v, last);
        last = v;
    }
}

TEST_F(KeyboardTest, AWaitingReaderIsSeenAndAKeyReleasesIt) {
    pid_t reader = fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) _exit(machine::WaitKey(*img_) == 0x3B00 ? 0 : 1);
    while (!machine::KeyWanted(*img_)) {
        uint32_t seen = machine::WantSeq(*img_);
        if (!machine::KeyWanted(*img_)) machine::WaitKeyWanted(*img_, seen, 1000);
    }
    ASSERT_TRUE(machine::PushKey(*img_, 0x3B00));
    int status;
    waitpid(reader, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(machine::KeyWanted(*img_)); // the reader is gone
}

// Ctrl+Break empties the ring but for its 0000h, sets bit 7 of 0040:0071
// (leaving the others) and calls int 1Bh; a reader waiting is woken by it.
TEST_F(KeyboardTest, CtrlBreakEmptiesTheRingAndLeavesItsMark) {
    for (uint16_t k : {0x1E61, 0x3062, 0x2E03})
        machine::PushKey(*img_, k);
    pc::PokeB(0x40, 0x71, 0x01);
    pid_t reader = fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        uint16_t code;
        while (machine::TakeKey(*img_, &code))
            continue;
        _exit(machine::WaitKey(*img_) == machine::kBreakMark ? 0 : 1);
    }
    while (!machine::KeyWanted(*img_)) {
        uint32_t seen = machine::WantSeq(*img_);
        if (!machine::KeyWanted(*img_)) machine::WaitKeyWanted(*img_, seen, 1000);
    }
    machine::CtrlBreak(*img_);
    int status;
    waitpid(reader, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    for (uint16_t k : {0x1E61, 0x3062})
        machine::PushKey(*img_, k);
    img_->ctrl_break = 0;
    machine::CtrlBreak(*img_);
    EXPECT_EQ(machine::KeysBuffered(*img_), 1);
    uint16_t code = 1;
    ASSERT_TRUE(machine::PeekKey(*img_, &code));
    EXPECT_EQ(code, 0x0000);
    EXPECT_EQ(Head(), 0x1E);
    EXPECT_EQ(pc::PeekB(0x40, 0x71), 0x81);
    EXPECT_EQ(img_->ctrl_break, 1u);
}

} // namespace
