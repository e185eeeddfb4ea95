#include "app/keybuf.h"

#include "app/arguments.h"
#include "platform/machine/image.h"
#include "platform/machine/keyboard.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrel {
namespace {

class KeyBufTest : public testing::Test {
  protected:
    void SetUp() override {
        image_ = machine::CreateAnonymous(machine::Config{});
        machine::Use(image_);
    }
    void TearDown() override {
        machine::Use(nullptr);
        machine::DestroyAnonymous(image_);
    }
    std::vector<uint16_t> Buffered() {
        std::vector<uint16_t> keys;
        uint16_t code;
        while (machine::TakeKey(*image_, &code))
            keys.push_back(code);
        return keys;
    }
    machine::Image* image_ = nullptr;
};

TEST_F(KeyBufTest, StuffedTextReplacesWhatWasTyped) {
    machine::PushKey(*image_, 0x1E61);
    machine::PushKey(*image_, 0x3B00);
    keystuff("ksexe.bat\r");
    EXPECT_EQ(Buffered(),
              (std::vector<uint16_t>{'k', 's', 'e', 'x', 'e', '.', 'b', 'a', 't', '\r'}));
}

TEST_F(KeyBufTest, StuffingWorksWhereverTheRingStood) {
    for (int i = 0; i < 11; ++i)
        machine::PushKey(*image_, 0x1E61);
    Buffered(); // head and tail now stand in the middle of the ring
    keystuff("ksex1.bat\r");
    EXPECT_EQ(Buffered(),
              (std::vector<uint16_t>{'k', 's', 'e', 'x', '1', '.', 'b', 'a', 't', '\r'}));
}

TEST_F(KeyBufTest, OverlongTextIsCutToWhatTheBufferHolds) {
    keystuff("0123456789abcdefghij\r");
    const std::vector<uint16_t> keys = Buffered();
    ASSERT_EQ(keys.size(), 15u);
    EXPECT_EQ(keys.back(), 'e');
}

TEST_F(KeyBufTest, PushedCodesKeepTheirScanCodes) {
    const uint16_t codes[] = {0xA800, 0x1C0D, 0};
    keypush(codes);
    EXPECT_EQ(Buffered(), (std::vector<uint16_t>{0xA800, 0x1C0D}));
    const uint16_t none[] = {0};
    machine::PushKey(*image_, 0x1E61);
    keypush(none);
    EXPECT_TRUE(Buffered().empty());
}

TEST_F(KeyBufTest, SwitchKeyCodesDropWhatDoesNotFit) {
    const struct {
        std::vector<const char*> args;
        std::vector<uint16_t> codes;
    } cases[] = {
        {{"1c0d"}, {0x1C0D}},
        {{}, {}},
        {{"a800", "0", "1c0d"}, {0xA800}},
        {{"zz", "a800", "-", "0x1C0D"}, {0xA800, 0x1C0D}},
        {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "a", "b", "c", "d", "e", "f", "10"},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xA, 0xB, 0xC, 0xD, 0xE}},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv = {"C:\\KESTREL\\KESTREL.EXE", "/K"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(testing::PrintToString(c.codes));
        uint16_t codes[kPushCodes + 1];
        KeyCodes(static_cast<int>(argv.size()), argv.data(), codes);
        keypush(codes);
        EXPECT_EQ(Buffered(), c.codes);
    }
}

} // namespace
} // namespace kestrel
