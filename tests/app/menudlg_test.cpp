// The launcher's menu bars: every command reached by its letters yields the
// key code of the key that does the same.
#include "app/menudlg.h"

#include "launcher_fixture.h"
#include "platform/machine/keyboard.h"
#include "toolkit/mnu/mnu.h"

#include <string>

namespace kestrel {
namespace {

class MenuDlgTest : public LauncherTest {
  protected:
    void SetUp() override {
        LauncherTest::SetUp();
        Init();
    }
};

TEST_F(MenuDlgTest, EachCommandYieldsItsKey) {
    const struct {
        MENU* bar;
        const char* letters;
        int code;
    } cases[] = {
        {&TopMenu, "fs", 0x5500},    {&TopMenu, "fn", 0x5900},    {&TopMenu, "fq", 0x4300},
        {&TopMenu, "fx", 0x4400},    {&TopMenu, "ea", 0x3C00},    {&TopMenu, "ee", 0x3D00},
        {&TopMenu, "ec", 0x3E00},    {&TopMenu, "eb", 0x3F00},    {&TopMenu, "ep", 0x5800},
        {&TopMenu, "et", 0x5600},    {&TopMenu, "es", 0x5A00},    {&TopMenu, "hh", 0x3B00},
        {&TopMenu, "ha", 0x5400},    {&TopMenu, "q", 0x4300},     {&DirTopMenu, "fp", 0x3D00},
        {&DirTopMenu, "ft", 0x4200}, {&DirTopMenu, "fx", 0x4000}, {&DirTopMenu, "fe", 0x3C00},
        {&DirTopMenu, "fd", 0x3E00}, {&DirTopMenu, "fq", 0x4300}, {&DirTopMenu, "m", 0x4100},
        {&DirTopMenu, "ha", 0x5400}, {&DirTopMenu, "q", 0x4300},  {&ExtTopMenu, "ff", 0x4200},
        {&ExtTopMenu, "fq", 0x4300}, {&ExtTopMenu, "fx", 0x4400}, {&ExtTopMenu, "ea", 0x3C00},
        {&ExtTopMenu, "ee", 0x3D00}, {&ExtTopMenu, "ec", 0x3E00}, {&ExtTopMenu, "eb", 0x3F00},
        {&ExtTopMenu, "ep", 0x5800}, {&ExtTopMenu, "m", 0x4100},  {&ExtTopMenu, "hh", 0x3B00},
        {&ExtTopMenu, "q", 0x4300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letters);
        for (const char* l = c.letters; *l; ++l)
            ASSERT_TRUE(machine::PushKey(*img_, *l));
        EXPECT_EQ(HandleMenu(c.bar, 6, 10), c.code);
        EXPECT_EQ(machine::KeysBuffered(*img_), 0);
    }
}

TEST_F(MenuDlgTest, EscLeavesWithoutACommand) {
    ASSERT_TRUE(machine::PushKey(*img_, 0x011B));
    EXPECT_EQ(HandleMenu(&TopMenu, 6, 10), MR_ESCAPE);
}

TEST_F(MenuDlgTest, LabelSetsGiveEveryModeItsKeys) {
    EXPECT_STREQ(KeyLabels[1], "Add ");
    EXPECT_STREQ(KeyFileLabels[7], "Extens");
    EXPECT_EQ(KeyFileLabels[4], nullptr);
    EXPECT_EQ(KeyExtLabels[5], nullptr);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(MenuKeyLabels[i], nullptr);
    for (LabelSet* set : {&KeyLabels, &KeyFileLabels, &KeyExtLabels, &MenuKeyLabels}) {
        EXPECT_STREQ((*set)[8], "Quit");
        EXPECT_STREQ((*set)[9], "Exit");
    }
}

} // namespace
} // namespace kestrel
