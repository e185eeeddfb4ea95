#include "platform/front/keyfeed.h"

#include "platform/machine/keyboard.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using front::KeyFeed;
using front::ScriptStep;

class KeyFeedTest : public ::testing::Test {
  protected:
    void SetUp() override {
        img_ = machine::CreateAnonymous({});
        machine::Use(img_);
        img_->fixed_clock = 1000;
    }
    void TearDown() override {
        if (reader_ > 0) {
            kill(reader_, SIGKILL);
            waitpid(reader_, nullptr, 0);
        }
        machine::DestroyAnonymous(img_);
    }
    // A program that reads `count` keys, noting each with the clock it saw.
    void StartReader(int count) {
        reader_ = fork();
        if (reader_ == 0) {
            for (int i = 0; i < count; ++i) {
                uint16_t key = machine::WaitKey(*img_);
                img_->ctl_regs[i] = static_cast<uint8_t>(key);
                img_->ctl_regs[128 + i] = static_cast<uint8_t>(img_->fixed_clock - 1000);
            }
            _exit(0);
        }
    }
    // Steps the feed each time the reader may want a key, until it is done
    // or the script ran out.
    std::vector<KeyFeed::Result> Drive(KeyFeed& feed) {
        std::vector<KeyFeed::Result> results;
        for (;;) {
            uint32_t seen = machine::WantSeq(*img_);
            KeyFeed::Result r = feed.Step();
            if (r != KeyFeed::Result::kIdle) results.push_back(r);
            if (r == KeyFeed::Result::kOut) return results;
            int status;
            if (waitpid(reader_, &status, WNOHANG) == reader_) {
                reader_ = 0;
                return results;
            }
            if (r == KeyFeed::Result::kIdle) machine::WaitKeyWanted(*img_, seen, 50);
        }
    }
    machine::Image* img_ = nullptr;
    pid_t reader_ = 0;
};

TEST_F(KeyFeedTest, KeysGoOneAtATimeToAWaitingProgramAndTheClockMovesWithThem) {
    std::vector<std::string> shots;
    KeyFeed feed(*img_,
                 {{ScriptStep::Kind::Key, 0x1E61, {}},
                  {ScriptStep::Kind::Shot, 0, "one.png"},
                  {ScriptStep::Kind::Shot, 0, "two.png"},
                  {ScriptStep::Kind::Key, 0x3062, {}},
                  {ScriptStep::Kind::Key, 0x2E63, {}}},
                 true, [&](const std::string& path, std::string*) {
                     // A shot is taken while the program waits for its next key.
                     EXPECT_TRUE(machine::KeyWanted(*img_));
                     EXPECT_EQ(img_->ctl_regs[0], 0x61);
                     shots.push_back(path);
                     return true;
                 });
    EXPECT_EQ(feed.Step(), KeyFeed::Result::kIdle); // nobody waits yet
    StartReader(3);
    std::vector<KeyFeed::Result> results = Drive(feed);
    EXPECT_EQ(results, std::vector<KeyFeed::Result>(3, KeyFeed::Result::kDelivered));
    EXPECT_EQ(shots, (std::vector<std::string>{"one.png", "two.png"}));
    EXPECT_EQ(img_->ctl_regs[0], 0x61);
    EXPECT_EQ(img_->ctl_regs[1], 0x62);
    EXPECT_EQ(img_->ctl_regs[2], 0x63);
    // The program that took the n-th key saw the clock n seconds on.
    EXPECT_EQ(img_->ctl_regs[128], 1);
    EXPECT_EQ(img_->ctl_regs[130], 3);
    EXPECT_EQ(img_->fixed_clock, 1003);
}

TEST_F(KeyFeedTest, AKeyStillInTheBufferIsTakenBeforeTheScriptGoesOn) {
    machine::PushKey(*img_, 0x1C0D); // stuffed by a program that ended
    KeyFeed feed(*img_, {{ScriptStep::Kind::Key, 0x011B, {}}}, false,
                 [](const std::string&, std::string*) { return true; });
    StartReader(2);
    EXPECT_EQ(Drive(feed), std::vector<KeyFeed::Result>{KeyFeed::Result::kDelivered});
    EXPECT_EQ(img_->ctl_regs[0], 0x0D);
    EXPECT_EQ(img_->ctl_regs[1], 0x1B);
    EXPECT_EQ(img_->fixed_clock, 1000); // no fixed clock asked for
}

// Ctrl+Break goes to a waiting program as the keyboard's break: its 0000h
// read as a key, DOS's flag left for DOS to take.
TEST_F(KeyFeedTest, CtrlBreakReachesAWaitingProgramAsTheKeyboardsBreak) {
    KeyFeed feed(*img_,
                 {{ScriptStep::Kind::Key, 0x1E61, {}},
                  {ScriptStep::Kind::Break, 0, {}},
                  {ScriptStep::Kind::Key, 0x2E63, {}}},
                 false, [](const std::string&, std::string*) { return true; });
    StartReader(3);
    EXPECT_EQ(Drive(feed), std::vector<KeyFeed::Result>(3, KeyFeed::Result::kDelivered));
    EXPECT_EQ(img_->ctl_regs[0], 0x61);
    EXPECT_EQ(img_->ctl_regs[1], 0x00);
    EXPECT_EQ(img_->ctl_regs[2], 0x63);
    EXPECT_EQ(img_->ctrl_break, 1u);
}

TEST_F(KeyFeedTest, AProgramWaitingAfterTheLastKeyRunsTheScriptOut) {
    std::vector<std::string> shots;
    KeyFeed feed(*img_,
                 {{ScriptStep::Kind::Key, 0x1E61, {}}, {ScriptStep::Kind::Shot, 0, "end.png"}},
                 false, [&](const std::string& path, std::string* error) {
                     shots.push_back(path);
                     *error = path + ": cannot be written";
                     return false;
                 });
    StartReader(2);
    EXPECT_EQ(Drive(feed),
              (std::vector<KeyFeed::Result>{KeyFeed::Result::kDelivered, KeyFeed::Result::kOut}));
    EXPECT_EQ(shots, std::vector<std::string>{"end.png"});
    EXPECT_EQ(feed.errors(), std::vector<std::string>{"end.png: cannot be written"});
}

} // namespace
