/*
 * Checks how keys reach a program from two sources: lists pushed with PushKeys, each ended by a 0,
 * and the machine's keyboard ring. GetKey empties the lists first, the newest before the older
 * ones, and then reads the keyboard. KeyWaiting looks at both sources without taking anything.
 * KStackPtr is the index of the top list, -1 when there is none. A read from the keyboard also
 * sends the recorded drawing state to the services again.
 */
#include "toolkit/misc/keyboard.h"

#include "toolkit/lograph/lograph.h"
#include "toolkit/misc/palinit.h"

#include "platform/machine/keyboard.h"
#include "platform/machine/pc.h"
#include "tests/toolkit/fixture.h"

#include <vector>

namespace {

class KeyboardTest : public ToolkitTest {
  protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        Init();
    }
    // A key the ring does not accept fails here, not later as a puzzling GetKey result.
    void Type(uint16_t code) { ASSERT_TRUE(machine::PushKey(*img_, code)); }
};

TEST_F(KeyboardTest, ListsAreServedLastPushedFirstThenTheKeyboard) {
    static const uint16_t ab[] = {'A', 'B', 0};
    static const uint16_t c[] = {'C', 0};
    PushKeys(ab);
    PushKeys(c);
    Type(0x011B);
    std::vector<uint16_t> got;
    for (int i = 0; i < 4; ++i)
        got.push_back(GetKey());
    EXPECT_EQ(got, (std::vector<uint16_t>{'C', 'A', 'B', 0x011B}));
    EXPECT_EQ(KStackPtr, -1);
}

TEST_F(KeyboardTest, AListPushedWhileAnotherIsHalfReadComesFirst) {
    static const uint16_t abc[] = {'A', 'B', 'C', 0};
    static const uint16_t xy[] = {'X', 'Y', 0};
    PushKeys(abc);
    EXPECT_EQ(GetKey(), 'A');
    PushKeys(xy);
    // The first list keeps its place after 'A', so once X and Y are used up it goes on with B.
    std::vector<uint16_t> got;
    for (int i = 0; i < 4; ++i)
        got.push_back(GetKey());
    EXPECT_EQ(got, (std::vector<uint16_t>{'X', 'Y', 'B', 'C'}));
}

TEST_F(KeyboardTest, EmptyListIsDroppedAndIgnoredByKeyWaiting) {
    static const uint16_t none[] = {0};
    PushKeys(none);
    EXPECT_EQ(KeyWaiting(), 0);
    Type(0x3B00);
    // The list that holds nothing but its terminator must be skipped here, not returned as a key
    // 0.
    EXPECT_EQ(GetKey(), 0x3B00);
    EXPECT_EQ(KStackPtr, -1);
}

TEST_F(KeyboardTest, KeyWaitingTakesNothing) {
    EXPECT_EQ(KeyWaiting(), 0);
    static const uint16_t one[] = {0x1C0D, 0};
    PushKeys(one);
    EXPECT_EQ(KeyWaiting(), 1);
    EXPECT_EQ(KeyWaiting(), 1);
    EXPECT_EQ(GetKey(), 0x1C0D);
    Type(0x4800);
    EXPECT_EQ(KeyWaiting(), 1);
    EXPECT_EQ(machine::KeysBuffered(*img_), 1);
    EXPECT_EQ(GetKey(), 0x4800);
    EXPECT_EQ(KeyWaiting(), 0);
}

TEST_F(KeyboardTest, TenListsNestAndTheEleventhEndsTheProgram) {
    static const uint16_t k[] = {'k', 0};
    for (int i = 0; i < KSTACK_SLOTS; ++i)
        PushKeys(k);
    // Starting from -1, ten pushes bring the index to 9. The eleventh runs in the death test's
    // child process, so its exit leaves these ten lists to be read below.
    EXPECT_EQ(KStackPtr, 9);
    EXPECT_EXIT(PushKeys(k), testing::ExitedWithCode(255), "^$");
    for (int i = 0; i < KSTACK_SLOTS; ++i)
        EXPECT_EQ(GetKey(), 'k');
}

TEST_F(KeyboardTest, KeyboardReadSendsTheRecordedStateAgain) {
    SelectFont(FONT_LARGE);
    SetRule(3);
    // Someone else changes the services' state while the program waits.
    pc::Regs r;
    r.ax = 0x0A00;
    pc::Int86(0x5F, r);
    r.ax = 0x0800;
    r.cx = 300;
    pc::Int86(0x5F, r);
    r.ax = 0x1000;
    r.cx = FONT_SMALL;
    pc::Int86(0x5F, r);
    // The call before answers with a font address in DX:AX, and the next one takes it in ES:DI. AX
    // has to be copied before the next function number overwrites it.
    r.es = r.dx;
    r.di = r.ax;
    r.ax = 0x1100;
    pc::Int86(0x5F, r);
    // Without this check the test could pass although the services' state had never been changed.
    ASSERT_EQ(Services().font, FONT_SMALL);
    // A pushed key does not resend...
    static const uint16_t k[] = {'k', 0};
    PushKeys(k);
    GetKey();
    EXPECT_EQ(Services().font, FONT_SMALL);
    // ...a key from the keyboard does.
    Type('q');
    EXPECT_EQ(GetKey(), 'q');
    EXPECT_EQ(Services().font, FONT_LARGE);
    EXPECT_EQ(Services().rule, 3);
    EXPECT_EQ(Services().x, 0);
}

TEST_F(KeyboardTest, StandardServicesOnAPlainPc) {
    Boot({machine::Model::None, true, true});
    // SetUp ran Init on the machine booted before this one, so it has to run again here.
    Init();
    EXPECT_EQ(Palmtop, 0);
    Type(0x1E61);
    EXPECT_EQ(KeyWaiting(), 1);
    EXPECT_EQ(GetKey(), 0x1E61);
}

TEST(AltKeyTest, LettersAndDigits) {
    struct Case {
        unsigned char letter;
        uint16_t code;
    };
    // The code is a scan code in the high byte over a zero low byte, the same for both cases of a
    // letter. The digits run from 0x78 for '1' to 0x80 for '9', with '0' after them at 0x81. Other
    // characters give 0, also above 0x7F, where a signed char would be negative.
    const Case cases[] = {{'a', 0x1E00}, {'A', 0x1E00}, {'z', 0x2C00}, {'M', 0x3200},
                          {'q', 0x1000}, {'0', 0x8100}, {'1', 0x7800}, {'9', 0x8000},
                          {'-', 0},      {' ', 0},      {0xE9, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        EXPECT_EQ(AltKey(c.letter), c.code);
    }
}

} // namespace
