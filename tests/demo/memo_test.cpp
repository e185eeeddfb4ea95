#include "demo/programs/memo_file.h"

#include "tests/platform/dos/drive_fixture.h"

namespace {

using MemoFile = DriveTest;

TEST_F(MemoFile, EachMemoIsADatedLine) {
    const dos::DateTime when{2026, 12, 3, 4, 9, 5, 7};
    ASSERT_EQ(memo::Append("C:\\MEMO.TXT", when, "buy milk"), dos::kOk);
    ASSERT_EQ(memo::Append("memo.txt", {2027, 1, 1, 5, 0, 0, 0}, "100% sure"), dos::kOk);
    EXPECT_EQ(HostBytes("memo.txt"),
              "2026-12-03 09:05  buy milk\r\n2027-01-01 00:00  100% sure\r\n");
    EXPECT_EQ(memo::Append("C:\\NO\\MEMO.TXT", when, "x"), dos::kPathNotFound);
}

} // namespace
