#include "toolkit/sm_svc/sm_svc.h"

#include "toolkit/misc/palinit.h"

#include "tests/toolkit/fixture.h"

#include <cstring>

namespace {

using SmSvcTest = ToolkitTest;

TEST_F(SmSvcTest, ClipboardRoundTripThroughTheServiceEntry) {
    ASSERT_EQ(CheckSysMgr(), 1);
    const char* s = "C:\\KESTREL";
    EXPECT_EQ(pCsvc(0x4701), 0);
    EXPECT_EQ(pCsvc(0x4703, "IhEdit"), 0);
    EXPECT_EQ(pCsvc(0x4705, "TEXT"), 0);
    EXPECT_EQ(pCsvc(0x4709, s, std::strlen(s)), 0);
    EXPECT_EQ(pCsvc(0x4706), 0);
    EXPECT_EQ(pCsvc(0x4702), 0);

    uint16_t index = 99, length = 0;
    char back[32] = {};
    EXPECT_EQ(pCsvc(0x4701), 0);
    EXPECT_EQ(pCsvc(0x4708, "TEXT", &index, &length), 0);
    EXPECT_EQ(length, std::strlen(s));
    EXPECT_EQ(pCsvc(0x470A, index, 0, back, length), 0);
    EXPECT_EQ(pCsvc(0x4702), 0);
    EXPECT_STREQ(back, s);
}

TEST_F(SmSvcTest, NoSystemManagerAnswersFailure) {
    Boot({machine::Model::Hp200, true, false});
    EXPECT_EQ(CheckSysMgr(), 0);
    EXPECT_NE(pCsvc(0x4701), 0);
}

} // namespace
