// A palmtop in graphics mode with the edit fields' insert mode as at start,
// and the steps by which the launcher runs a dialog.
#pragma once

#include "tests/toolkit/fixture.h"
#include "tests/toolkit/keyscript.h"
#include "toolkit/dialog/dialog.h"
#include "toolkit/dialog/edit.h"
#include "toolkit/dialog/standard.h"

#include <vector>

class DialogTest : public ToolkitTest {
  protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        Init();
        InsMode = 1;
    }
    void Open(DIALOG& d, int x = 100, int y = 40, const char* caption = nullptr) {
        ASSERT_TRUE(InitDialog(&d));
        ASSERT_TRUE(ShowDialog(&d, x, y, caption));
    }
    // HandleDialog until the dialog ends, with these keys.
    int Handle(DIALOG& d, std::vector<uint16_t> keys) {
        return Drive(*img_, std::move(keys), [&] { return HandleDialog(&d, nullptr); });
    }
    // One key through HandleDialog with a key pointer.
    int Step(DIALOG& d, uint16_t k) {
        return Drive(*img_, {k}, [&] {
            uint16_t got = 0;
            const int r = HandleDialog(&d, &got);
            EXPECT_EQ(got, k);
            return r;
        });
    }
    int16_t State(DIALOG& d, int item) {
        int16_t v = -1;
        EXPECT_TRUE(GetDlgItem(&d, item, 0, &v));
        return v;
    }
    DIALOG Dialog(std::vector<DLGITEM>& items, int16_t focus = 0, int w = 400, int h = 120) {
        return {static_cast<int16_t>(w),
                static_cast<int16_t>(h),
                0,
                focus,
                static_cast<int16_t>(items.size()),
                items.data(),
                DhStandard,
                nullptr,
                nullptr,
                -1};
    }
    // The screen position of an item's top left while d is shown.
    int X(const DIALOG& d, int item) { return d.pWin->PosX + d.Items[item].PosX; }
    int Y(const DIALOG& d, int item) { return d.pWin->PosY + d.Items[item].PosY; }
};
