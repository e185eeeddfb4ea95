#include "platform/shell/lineedit.h"

#include "platform/machine/keyboard.h"
#include "platform/shell/batch.h"
#include "tests/platform/shell/collect.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <thread>

namespace {

class LineEditTest : public ::testing::Test {
  protected:
    void SetUp() override {
        img_ = machine::CreateAnonymous({});
        machine::Use(img_);
    }
    void TearDown() override { machine::DestroyAnonymous(img_); }
    void Type(std::initializer_list<uint16_t> keys) {
        for (uint16_t k : keys)
            ASSERT_TRUE(machine::PushKey(*img_, k));
    }
    machine::Image* img_ = nullptr;
};

TEST_F(LineEditTest, AStuffedLineReadsAsIfTyped) {
    // What a launcher leaves: characters with no scan code, then a CR.
    for (char c : std::string("KSEXE.BAT\r"))
        Type({static_cast<uint16_t>(c)});
    Collect out;
    EXPECT_EQ(shell::ReadCommandLine(out), "KSEXE.BAT");
    EXPECT_EQ(out.written, "KSEXE.BAT\r\n");
    EXPECT_EQ(machine::KeysBuffered(*img_), 0);
}

TEST_F(LineEditTest, BackspaceAndEscEditTheLine) {
    Type({0x1E61, 0x3062, 0x0E08, 0x2E63, 0x011B, 0x2064, 0x0E08, 0x0E08, 0x1265, 0x1C0D});
    Collect out;
    EXPECT_EQ(shell::ReadCommandLine(out), "e");
    EXPECT_EQ(out.written, "ab\b \bc\\\r\nd\b \be\r\n");
}

TEST_F(LineEditTest, KeysWithoutACharacterDoNothing) {
    Type({0x3B00, 0x4800, 0x1E61, 0x0001, 0x5300, 0x1C0D});
    Collect out;
    EXPECT_EQ(shell::ReadCommandLine(out), "a");
    EXPECT_EQ(out.written, "a\r\n");
}

// Ctrl+C, or Ctrl+Break (its 0000h with DOS's flag set), drops the line
// with "^C", as DOS's break does; a 0000h without the flag is no key.
TEST_F(LineEditTest, CtrlCAndCtrlBreakDropTheLine) {
    struct Case {
        const char* what;
        bool ctrl_break;
        std::initializer_list<uint16_t> keys;
        const char* line;
        const char* written;
        int left;
    } cases[] = {
        {"Ctrl+C", false, {0x1E61, 0x2E03, 0x3062, 0x1C0D}, "", "a^C\r\n", 2},
        {"Ctrl+Break", true, {0x3062, 0x1C0D}, "", "^C\r\n", 2},
        {"its mark alone", false, {0x0000, 0x3062, 0x1C0D}, "b", "b\r\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.ctrl_break) machine::CtrlBreak(*img_);
        Type(c.keys);
        Collect out;
        EXPECT_EQ(shell::ReadCommandLine(out), c.line);
        EXPECT_EQ(out.written, c.written);
        EXPECT_EQ(machine::KeysBuffered(*img_), c.left);
        EXPECT_EQ(img_->ctrl_break, 0u);
        uint16_t key;
        while (machine::TakeKey(*img_, &key))
            continue;
    }
}

// The line typed before is the template, as DOS's: F1 (or Right) copies
// its next character, F3 the rest of it from where the line has come to;
// the line read becomes the next template, and a dropped one leaves it.
TEST_F(LineEditTest, F1AndF3CopyFromTheLineTypedBefore) {
    constexpr uint16_t kF1 = 0x3B00, kF3 = 0x3D00, kRight = 0x4DE0, kEnter = 0x1C0D;
    struct Case {
        const char* before;
        std::initializer_list<uint16_t> keys;
        const char* line;
        const char* after; // the template afterwards
    } cases[] = {
        {"DIR /W", {kF3, kEnter}, "DIR /W", "DIR /W"},
        {"DIR", {kF1, kRight, 'X', kF3, kEnter}, "DIX", "DIX"},
        {"DIR", {'C', 'D', kF3, kEnter}, "CDR", "CDR"},
        {"", {kF1, kF3, 'a', kEnter}, "a", "a"},
        {"TYPE", {kF3, 0x2E03}, "", "TYPE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        Type(c.keys);
        Collect out;
        std::string last = c.before;
        EXPECT_EQ(shell::ReadCommandLine(out, &last), c.line);
        EXPECT_EQ(last, c.after);
    }
}

TEST_F(LineEditTest, AFullLineTakesNoMoreCharacters) {
    Collect out;
    std::string line;
    std::thread reader([&] { line = shell::ReadCommandLine(out); });
    // The ring holds fifteen keys; the rest go in as the reader drains it.
    auto deliver = [this](uint16_t key) {
        while (!machine::PushKey(*img_, key)) {
            uint32_t seen = machine::WantSeq(*img_);
            if (!machine::KeyWanted(*img_)) machine::WaitKeyWanted(*img_, seen, 100);
        }
    };
    for (int i = 0; i < 130; ++i)
        deliver(0x2D78);
    deliver(0x1C0D);
    reader.join();
    EXPECT_EQ(line, std::string(shell::kMaxLine, 'x'));
    EXPECT_EQ(out.written, std::string(shell::kMaxLine, 'x') + "\r\n");
}

} // namespace

// The console's output is held while keys are typed ahead, and handed on in
// one piece before the interpreter waits for a key.
TEST_F(LineEditTest, ConsoleOutputGoesOutBeforeAWaitNotBeforeEachKey) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
    auto pending = [&] {
        char buffer[256];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    };
    std::string shown_at_wait;
    {
        shell::FdOutput out(fds[1]);
        out.Write("C:\\>");
        for (char c : std::string("AB"))
            Type({static_cast<uint16_t>(c)});
        EXPECT_EQ(shell::ReadKey(out), 'A');
        out.Write("A");
        EXPECT_EQ(shell::ReadKey(out), 'B');
        out.Write("B");
        EXPECT_EQ(pending(), "") << "written while keys were waiting";
        std::thread typist([&] {
            while (!machine::KeyWanted(*img_))
                std::this_thread::yield();
            shown_at_wait = pending();
            machine::PushKey(*img_, 0x1C0D);
        });
        EXPECT_EQ(shell::ReadKey(out), 0x1C0D);
        typist.join();
        out.Write("\r\n");
    }
    EXPECT_EQ(shown_at_wait, "C:\\>AB");
    EXPECT_EQ(pending(), "\r\n") << "the rest when the output ends";
    close(fds[0]);
    close(fds[1]);
}
