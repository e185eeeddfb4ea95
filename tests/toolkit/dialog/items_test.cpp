/*
 * Checks how buttons, check boxes, radio buttons, static text and group frames look and react,
 * mostly by counting pixels in small rectangles of the screen. Positions come from X and Y of the
 * shown dialog, so they are valid only while it is open. The expected numbers rest on character
 * cells 10 pixels wide. ButtonTest opens one shared dialog in SetUp and closes it in TearDown,
 * while the other tests build and close their own.
 */
#include "tests/toolkit/dialog/dialog_fixture.h"
#include "toolkit/dialog/items.h"
#include "toolkit/font/font.h"
#include "toolkit/higraph/higraph.h"

#include <string>

namespace {

using namespace key;

using ItemsTest = DialogTest;

class ButtonTest : public DialogTest {
  protected:
    std::vector<DLGITEM> items_ = {
        {20, 20, 40, 19, 0, "&Go", nullptr, IhButton, 0, nullptr},
        {100, 20, 40, 19, IF_DEFAULT, "OK", nullptr, IhButton, 0, nullptr},
        {20, 60, 100, 15, 0, "&Lite", nullptr, IhCheck, 0, nullptr}, // takes the first focus
    };
    // The focus starts on item 2, the check box, so both buttons are drawn unfocused and their
    // frames can be measured against a clear face.
    DIALOG dlg_ = {300, 100, 0, 2, 3, nullptr, DhStandard, nullptr, nullptr, -1};
    void SetUp() override {
        DialogTest::SetUp();
        dlg_.Items = items_.data();
        // Replaces the width of 100 from the table before the dialog opens; the check box test
        // relies on a 15 x 15 item.
        items_[2].Width = items_[2].Depth = 15;
        Open(dlg_);
    }
    // Expects an open dialog, so a test that closes it must open it again before it ends.
    void TearDown() override {
        CloseDialog(&dlg_);
        DialogTest::TearDown();
    }
    struct Edges {
        int left, top, right, bottom;
    };
    // The frame's thickness on each side, measured through the middle.
    Edges Frame(int item) {
        const int x = X(dlg_, item), y = Y(dlg_, item);
        // A button covers more than its nominal size: with width 40 and depth 19 its last column
        // is x + 41 and its last row y + 21.
        const int xx = x + items_[item].Width + 1, yy = y + items_[item].Depth + 2;
        const int mx = x + 8, my = (y + yy) / 2; // away from the label
        // Set pixels from the edge inwards, up to the first clear one.
        auto count = [&](int sx, int sy, int dx, int dy) {
            int n = 0;
            // Stops at the first clear pixel, so this works only on an unfocused button; on a dark
            // face it would count on past the frame.
            for (; Px(sx, sy); sx += dx, sy += dy)
                ++n;
            return n;
        };
        return {count(x, my, 1, 0), count(mx, y, 0, 1), count(xx, my, -1, 0), count(mx, yy, 0, -1)};
    }
};

// A normal button has one pixel at the left and top and three at the right and bottom. The default
// button has three on all four sides.
TEST_F(ButtonTest, DefaultButtonHasAThickFrameAllRound) {
    const Edges normal = Frame(0), def = Frame(1);
    EXPECT_EQ(normal.left, 1);
    EXPECT_EQ(normal.top, 1);
    EXPECT_EQ(normal.right, 3);
    EXPECT_EQ(normal.bottom, 3);
    EXPECT_EQ(def.left, 3);
    EXPECT_EQ(def.top, 3);
    EXPECT_EQ(def.right, 3);
    EXPECT_EQ(def.bottom, 3);
    // The outer corners are cut.
    const int x = X(dlg_, 0), y = Y(dlg_, 0);
    EXPECT_FALSE(Px(x, y));
    EXPECT_FALSE(Px(x + 1, y));
    EXPECT_FALSE(Px(x, y + 1));
    EXPECT_FALSE(Px(x + 41, y + 21));
    EXPECT_TRUE(Px(x + 2, y));
}

TEST_F(ButtonTest, FocusedButtonShowsItsLabelClearOnADarkFace) {
    const int x = X(dlg_, 0), y = Y(dlg_, 0);
    // The area inside the frame is 34 x 14 = 476 pixels. Unfocused, the label sets fewer than a
    // quarter of them (119); focused, more than three quarters (357) are dark.
    const int face = Count(x + 4, y + 4, x + 37, y + 17);
    EXPECT_LT(face, 34 * 14 / 4);
    SetFocus(&dlg_, 0);
    const int focused = Count(x + 4, y + 4, x + 37, y + 17);
    EXPECT_GT(focused, 34 * 14 * 3 / 4);
    EXPECT_LT(focused, 34 * 14) << "the label is cut out of the face";
    EXPECT_EQ(Step(dlg_, Enter), 0);
    EXPECT_EQ(Step(dlg_, Space), 0);
    // The x is neither a pressing key nor the hot key of an item, so it comes back unused.
    EXPECT_EQ(Step(dlg_, Ch('x')), DR_IGNORED);
}

TEST_F(ButtonTest, NewLabelRedrawsTheButtonCentred) {
    EXPECT_TRUE(SetDlgItem(&dlg_, 0, 0, const_cast<char*>("Wide")));
    const gfx::Plane changed = Plane();
    // The same button drawn afresh with that label.
    CloseDialog(&dlg_);
    items_[0].Text = "Wide";
    // Opens at the same default position as before, which the comparison needs because it uses the
    // same screen coordinates in both pictures.
    Open(dlg_);
    const int x = X(dlg_, 0), y = Y(dlg_, 0);
    for (int py = y; py <= y + 21; ++py)
        for (int px = x; px <= x + 41; ++px)
            ASSERT_EQ(Px(px, py), static_cast<bool>(changed.rows[py][px >> 3] & (0x80 >> (px & 7))))
                << px << "," << py;
    // "Wide" is 40 pixels: it starts at the button's left edge, where the
    // old label left the face clear.
    EXPECT_GT(Count(x + 2, y + 6, x + 5, y + 14), 0);
}

TEST_F(ButtonTest, CheckBoxDrawsItsCrossAndFocusedLabel) {
    // A 15 x 15 item: box from x + 1 to x + 14, y + 2 to y + 12.
    const int x = X(dlg_, 2), y = Y(dlg_, 2);
    const int bx1 = x + 1, bx2 = x + 14, by1 = y + 2, by2 = y + 12;
    // Each diagonal of the cross ends in two of these inner corners, so 4 means both are drawn and
    // 0 means neither.
    auto corners = [&] {
        return Px(bx1 + 1, by1 + 1) + Px(bx2 - 1, by1 + 1) + Px(bx1 + 1, by2 - 1) +
               Px(bx2 - 1, by2 - 1);
    };
    EXPECT_EQ(Count(bx1, by1, bx2, by1), 14) << "outline";
    EXPECT_EQ(Count(bx1 + 1, by1 + 1, bx2 - 1, by2 - 1), 0) << "unticked";
    // Focused: only the label is inverted, from bx2 + 2 to one pixel past it.
    const int past = bx2 + 2 + 40;
    EXPECT_EQ(Count(past, by1, past, by2 + 2), 13);
    EXPECT_EQ(Count(past + 1, by1, past + 1, by2 + 2), 0);
    EXPECT_EQ(Step(dlg_, Space), DR_CONTINUE);
    EXPECT_EQ(State(dlg_, 2), 1);
    EXPECT_EQ(corners(), 4) << "both diagonals";
    // Rules out a filled box, which would set the four corners as well.
    EXPECT_EQ(Px((bx1 + bx2) / 2, by1 + 1), 0);
    // Sub-code 1 sets the state of a check box, while State reads it with sub-code 0.
    EXPECT_TRUE(SetDlgItem(&dlg_, 2, 1, DlgVal(0)));
    EXPECT_EQ(corners(), 0);
    // Moves the focus off the check box, which must take the inversion off its label.
    EXPECT_EQ(Step(dlg_, Tab), DR_CONTINUE);
    EXPECT_EQ(Count(past, by1, past, by2 + 2), 0) << "the label's background is clear again";
}

TEST_F(ItemsTest, RadioButtonsShowTheirPictures) {
    std::vector<DLGITEM> items = {{20, 20, 0, 0, 2, "&One", nullptr, IhRadio, 0, nullptr},
                                  {20, 40, 0, 0, 2, "&Two", nullptr, IhRadio, 0, nullptr}};
    IHRAINIT on = {FONT_NORMAL, 1};
    items[0].Init = &on;
    // Item 0 starts selected but the focus is on item 1, so the first Space has to move the
    // selection.
    DIALOG d = Dialog(items, 1);
    Open(d);
    // Each picture's top left is (x + 1, y - 6): centred on the item's PosY.
    auto matches = [&](int item, const RADIOIMG& img) {
        const int x = X(d, item) + 1, y = Y(d, item) - 6;
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 12; ++c)
                if (Px(x + c, y + r) !=
                    static_cast<bool>(img.Rows[r * 2 + c / 8] & (0x80 >> (c % 8))))
                    return false;
        return true;
    };
    EXPECT_TRUE(matches(0, Radio1));
    EXPECT_TRUE(matches(1, Radio0));
    EXPECT_EQ(Step(d, Space), DR_CONTINUE);
    EXPECT_TRUE(matches(0, Radio0)) << "the group keeps one selected";
    EXPECT_TRUE(matches(1, Radio1));
    EXPECT_EQ(Step(d, Space), DR_CONTINUE);
    EXPECT_TRUE(matches(1, Radio1)) << "Space never turns a radio button off";
    CloseDialog(&d);
}

TEST_F(ItemsTest, StaticTextIsCentredOrLeftAndShowsAmpersands) {
    IHSTINIT dark = {1, FONT_NORMAL};
    std::vector<DLGITEM> items = {
        {0, 10, 200, 15, 0, "R&D", nullptr, IhStatic, sizeof(IHSTATIC), nullptr},
        {0, 40, 200, 15, IF_LEFT, "R&D", nullptr, IhStatic, sizeof(IHSTATIC), nullptr},
        {0, 70, 200, 15, 0, "R&D", &dark, IhStatic, sizeof(IHSTATIC), nullptr}};
    // Asks for the focus on item 0, yet GetFocus gives -1 at the end because static text cannot
    // take it.
    DIALOG d = Dialog(items, 0);
    Open(d);
    // Centred: the 30 pixels of text start at (200 - 30) / 2.
    const int x = X(d, 0), y0 = Y(d, 0), y1 = Y(d, 1), y2 = Y(d, 2);
    EXPECT_EQ(Count(x, y0, x + 84, y0 + 14), 0);
    EXPECT_GT(Count(x + 85, y0, x + 114, y0 + 14), 0);
    EXPECT_EQ(Count(x + 115, y0, x + 199, y0 + 14), 0);
    EXPECT_GT(Count(x, y1, x + 29, y1 + 14), 0);
    EXPECT_EQ(Count(x + 30, y1, x + 199, y1 + 14), 0);
    // Three characters, nothing underlined: the same as the text itself.
    const int drawn = Count(x + 85, y0, x + 114, y0 + 14);
    // Wipes the dialog off the screen to draw the plain text in the same place for comparison, so
    // the dialog is closed and opened afresh before the dark item is checked. A length of 3 counts
    // the ampersand as an ordinary character.
    ClrBlock(0, 0, 639, 199, 0);
    TextOut(x + 85, y0 + 2, 3, FONT_NORMAL, "R&D");
    EXPECT_EQ(Count(x + 85, y0, x + 114, y0 + 14), drawn);
    CloseDialog(&d);
    Open(d);
    // On a dark background the text shows clear.
    EXPECT_EQ(Count(x, y2, x + 84, y2 + 14), 85 * 15);
    EXPECT_LT(Count(x + 85, y2, x + 114, y2 + 14), 30 * 15);
    // Never focused.
    EXPECT_EQ(Handle(d, {Tab, F(10)}), DR_ACCEPT);
    EXPECT_EQ(GetFocus(&d), -1);
    CloseDialog(&d);
}

TEST_F(ItemsTest, GroupFrameLeavesAGapForItsTitle) {
    std::vector<DLGITEM> items = {
        {10, 10, 200, 60, 0, "Mode", nullptr, IhGroup, sizeof(IHGROUP), nullptr}};
    DIALOG d = Dialog(items, -1);
    Open(d);
    // Here f is the height of the title's line and w the width of "Mode", four cells of 10. The
    // top edge runs at y + 5, through the middle of the title, and is clear from x + 10 to x + 52.
    const int x = X(d, 0), y = Y(d, 0), f = 11, w = 40;
    const int edge = y + f / 2;
    EXPECT_TRUE(Px(x, edge));
    EXPECT_TRUE(Px(x + f - 2, edge));
    EXPECT_FALSE(Px(x + f - 1, edge)) << "the gap starts at f - 1";
    EXPECT_FALSE(Px(x + f + w + 1, edge)) << "and ends at f + w + 1";
    EXPECT_TRUE(Px(x + f + w + 2, edge));
    EXPECT_TRUE(Px(x + 199, edge));
    EXPECT_EQ(Count(x, y + 59, x + 199, y + 59), 200) << "bottom edge";
    // The side starts at the lowered top edge, not at the item's top: rows 5 to 59 make 55.
    EXPECT_EQ(Count(x, edge, x, y + 59), 60 - f / 2) << "left edge";
    // Equal counts mean that above the edge nothing is set outside the title's own columns.
    EXPECT_EQ(Count(x, y, x + 199, edge - 1), Count(x + f, y, x + f + w - 1, edge - 1))
        << "above the edge only the title";
    CloseDialog(&d);
}

} // namespace
