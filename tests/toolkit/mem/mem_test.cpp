/*
 * Checks the toolkit's memory blocks, above all what happens when a request fails. SetPalHeapLimit
 * makes failure predictable, and the handler set with SetPalMemFail is then called with the size
 * asked for: nonzero means try again, zero means give up and return null. The counting handler
 * records its calls in file-level variables, which SetUp resets for each test.
 */
#include "toolkit/mem/mem.h"

#include "tests/toolkit/fixture.h"

#include <cstring>
#include <vector>

namespace {

std::vector<uint16_t> asked;
int retries_left;

// Gives another attempt while retries_left lasts.
int CountingHandler(uint16_t size) {
    asked.push_back(size);
    // The count drops on the refusing call too: starting from 1, the first call grants a retry and
    // the second refuses, leaving -1.
    return retries_left-- > 0;
}

class MemTest : public ToolkitTest {
  protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        asked.clear();
        retries_left = 0;
    }
};

TEST_F(MemTest, BlocksHoldTheirBytesAndNullIsIgnored) {
    char* s = PalStrdup("");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s[0], '\0');
    char* t = PalStrdup("kestrel");
    EXPECT_STREQ(t, "kestrel");
    t = static_cast<char*>(PalRealloc(t, 200));
    EXPECT_STREQ(t, "kestrel");
    void* z = PalMalloc(0); // still a block of its own
    EXPECT_NE(z, nullptr);
    PalFree(z);
    PalFree(nullptr);
    PalFree(s);
    PalFree(t);
    void* grown = PalRealloc(nullptr, 16);
    EXPECT_NE(grown, nullptr);
    PalFree(grown);
}

TEST_F(MemTest, HandlerDecidesAboutEachRetry) {
    EXPECT_EQ(SetPalMemFail(CountingHandler), PalMemFail);
    SetPalHeapLimit(100);
    retries_left = 1;
    EXPECT_EQ(PalMalloc(101), nullptr);
    EXPECT_EQ(asked, (std::vector<uint16_t>{101, 101})); // tried twice
    asked.clear();
    EXPECT_EQ(PalStrdup(std::string(150, 'x').c_str()), nullptr);
    // 150 characters and the terminator make 151. No retry is left from above, so there is a
    // single entry.
    EXPECT_EQ(asked, (std::vector<uint16_t>{151}));
    EXPECT_EQ(SetPalMemFail(PalMemFail), CountingHandler);
}

TEST_F(MemTest, FailedReallocLeavesTheBlockWithItsOwner) {
    SetPalMemFail(CountingHandler);
    SetPalHeapLimit(64);
    char* p = PalStrdup("still here");
    ASSERT_NE(p, nullptr);
    // The new size alone is over the limit of 64, so the old block must survive the failure.
    EXPECT_EQ(PalRealloc(p, 65), nullptr);
    EXPECT_EQ(asked, (std::vector<uint16_t>{65}));
    EXPECT_STREQ(p, "still here");
    // Freed blocks give their room back.
    void* q = PalMalloc(60);
    // The 11 bytes of p and these 60 make 71, over the limit of 64. Once p is freed the same
    // request fits.
    EXPECT_EQ(q, nullptr);
    PalFree(p);
    q = PalMalloc(60);
    EXPECT_NE(q, nullptr);
    PalFree(q);
}

TEST_F(MemTest, RetryAfterTheHandlerFreedMemorySucceeds) {
    static void* reserve;
    reserve = PalMalloc(50);
    SetPalMemFail([](uint16_t) {
        PalFree(reserve);
        reserve = nullptr;
        return 1;
    });
    // 50 bytes held and 60 wanted exceed 80. The handler frees the 50, and the retry it grants
    // succeeds.
    SetPalHeapLimit(80);
    void* p = PalMalloc(60);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(reserve, nullptr);
    PalFree(p);
}

TEST_F(MemTest, DefaultHandlerEndsTheProgramWith99) {
    SetPalHeapLimit(10);
    EXPECT_EXIT(PalMalloc(11), testing::ExitedWithCode(99),
                "^Fatal error: PalMemFail: Out of memory !\n$");
}

} // namespace
