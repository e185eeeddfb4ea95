#include "platform/machine/image.h"
#include "platform/machine/pc.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <vector>

namespace {

using machine::Model;

class ServicesTest : public ::testing::Test {
  protected:
    void Boot(const machine::Config& config) {
        if (img_) machine::DestroyAnonymous(img_);
        img_ = machine::CreateAnonymous(config);
        machine::Use(img_);
    }
    void SetUp() override { Boot({}); }
    void TearDown() override { machine::DestroyAnonymous(img_); }

    pc::Regs Call(uint8_t intno, uint16_t ax, uint16_t bx = 0) {
        pc::Regs r;
        r.ax = ax;
        r.bx = bx;
        pc::Int86(intno, r);
        return r;
    }
    // Every byte of low memory and every register that differ from before.
    std::vector<int> Changed(const machine::Image& before) {
        std::vector<int> diff;
        for (int i = 0; i < static_cast<int>(machine::kLowMemSize); ++i)
            if (before.low[i] != img_->low[i]) diff.push_back(i);
        for (int i = 0; i < 256; ++i)
            if (before.ctl_regs[i] != img_->ctl_regs[i]) diff.push_back(0x1000 + i);
        return diff;
    }
    machine::Image* img_ = nullptr;
};

TEST_F(ServicesTest, IdentificationAnswersPerModel) {
    struct Case {
        Model model;
        uint16_t bx, cx;
        bool dh_set;
    };
    const Case cases[] = {
        {Model::Hp200, 0x4850, 0x0102, true},
        {Model::Hp100, 0x4850, 0x0102, false},
        {Model::Hp95, 0x4850, 0x0101, false},
        {Model::None, 0x1234, 0x5678, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.model));
        Boot({c.model, true, true});
        pc::Regs r;
        r.ax = 0x4DD4;
        r.bx = 0x1234;
        r.cx = 0x5678;
        r.dx = 0xFF00;
        pc::Int86(0x15, r);
        EXPECT_EQ(r.bx, c.bx);
        EXPECT_EQ(r.cx, c.cx);
        if (c.model != Model::Hp95) {
            EXPECT_EQ(pc::Hi(r.dx) != 0, c.dh_set);
        }
    }
}

TEST_F(ServicesTest, EachServiceChangesExactlyItsByteOrBits) {
    struct Case {
        const char* what;
        uint8_t intno;
        uint16_t ax, bx;
        int place; // low-memory offset, or 0x1000 + controller register
        uint8_t mask, value;
        // The BIOS data bytes a PC BIOS keeps beside a video mode or zoom
        // (equipment, CRTC base; columns, page size, rows, character height).
        std::vector<int> beside = {};
    };
    const Case cases[] = {
        {"volume off", 0x15, 0x4800, 0, 0x1000 + 0x1E, 0xC0, 0x00},
        {"volume high", 0x15, 0x4803, 0, 0x1000 + 0x1E, 0xC0, 0xC0},
        {"NiCad", 0x15, 0x6003, 1, 0x4D4, 0x80, 0x80},
        {"charging enabled", 0x15, 0x6004, 1, 0x4D4, 0x08, 0x08},
        {"infrared", 0x15, 0x4901, 0, 0x1000 + 0x51, 0x21, 0x01},
        {"serial off", 0x15, 0x4A00, 0, 0x1000 + 0x51, 0x21, 0x00},
        {"video mode 7", 0x10, 0x0007, 0, 0x449, 0xFF, 0x07, {0x410, 0x463}},
        {"zoom 84h", 0x10, 0xD084, 0, 0x49F, 0xFF, 0x84, {0x44A, 0x44D, 0x484, 0x485}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Boot({});
        machine::Image before = *img_;
        Call(c.intno, c.ax, c.bx);
        std::vector<int> diff = Changed(before);
        std::vector<int> want = c.beside;
        want.push_back(c.place);
        std::sort(want.begin(), want.end());
        ASSERT_EQ(diff, want);
        uint8_t now = c.place >= 0x1000 ? img_->ctl_regs[c.place - 0x1000] : img_->low[c.place];
        uint8_t was = c.place >= 0x1000 ? before.ctl_regs[c.place - 0x1000] : before.low[c.place];
        EXPECT_EQ(now & c.mask, c.value);
        EXPECT_EQ(now & ~c.mask, was & ~c.mask);
    }
}

// Int 10h AH=0Fh: the columns of the zoom's text mode and the video mode.
TEST_F(ServicesTest, VideoStateGivesTheZoomsColumns) {
    struct Case {
        uint16_t mode, zoom, ax;
    } cases[] = {{0x0003, 0xD003, 0x5003},
                 {0x0002, 0xD080, 0x4002},
                 {0x0003, 0xD085, 0x2803},
                 {0x0007, 0xD021, 0x5007},
                 {0x0007, 0xD007, 0x2807}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.zoom);
        Call(0x10, c.mode);
        Call(0x10, c.zoom);
        EXPECT_EQ(Call(0x10, 0x0F00).ax, c.ax);
    }
    // A mode the display lacks leaves the mode as it was, as a CGA BIOS does.
    for (uint16_t mode : {0x0013, 0x0008, 0x00FF}) {
        SCOPED_TRACE(mode);
        Call(0x10, 0x0002);
        Call(0x10, mode);
        EXPECT_EQ(Call(0x10, 0x0F00).ax & 0xFF, 0x02);
    }
}

// Int 10h AH=13h with attributes: every code but BEL, BS, LF and CR is
// shown with its own attribute, control-looking ones such as 01h too.
TEST_F(ServicesTest, WriteStringGivesEachCharacterItsAttribute) {
    Call(0x10, 0x0003);
    const uint16_t blank = img_->text.cells[5][3];
    const uint8_t text[] = {'A', 0x1E, 0x01, 0x2F, 0x06, 0x4E, '\r', 0x70, 'B', 0x07};
    pc::Regs r;
    r.ax = 0x1302; // attributes in the string, cursor left where it was
    r.cx = sizeof text / 2;
    r.dx = 0x0500; // row 5, column 0
    r.esdi = const_cast<uint8_t*>(text);
    pc::Int86(0x10, r);
    // CR took the cursor back to the row's start, where B took A's place;
    // it showed nothing itself.
    const uint16_t want[] = {0x0742, 0x2F01, 0x4E06, blank};
    for (int col = 0; col < 4; ++col) {
        SCOPED_TRACE(col);
        EXPECT_EQ(img_->text.cells[5][col], want[col]);
    }
}

TEST_F(ServicesTest, SerialConnectionOutlastsPowerOff) {
    Call(0x15, 0x4901); // infrared
    Call(0x15, 0x4A01);
    EXPECT_EQ(img_->ctl_regs[0x51] & 0x21, 0x01);
    Call(0x15, 0x4A00);
    EXPECT_EQ(img_->ctl_regs[0x51] & 0x21, 0x00);
    Call(0x15, 0x4A01);
    EXPECT_EQ(img_->ctl_regs[0x51] & 0x21, 0x01);
    Call(0x15, 0x4900); // wire
    EXPECT_EQ(img_->ctl_regs[0x51] & 0x21, 0x20);
}

TEST_F(ServicesTest, PortIndexReadsBackTheLastSelection) {
    pc::OutPort(0x22, 0x53);
    pc::OutPort(0x23, 0x01);
    pc::OutPort(0x22, 0x87);
    EXPECT_EQ(pc::InPort(0x22), 0x87);
    pc::OutPort(0x22, 0x53);
    EXPECT_EQ(pc::InPort(0x23), 0x01);
    EXPECT_EQ(img_->ctl_regs[0x53], 0x01);
}

TEST_F(ServicesTest, ChargeTimerIsAFarDoubleWordLowWordFirst) {
    img_->charge_timer = 0x0001FFAF;
    EXPECT_EQ(pc::PeekW(0x9000, 0xF848), 0xFFAF);
    EXPECT_EQ(pc::PeekW(0x9000, 0xF84A), 0x0001);
    pc::PokeW(0x9000, 0xF848, 0);
    pc::PokeW(0x9000, 0xF84A, 0);
    EXPECT_EQ(img_->charge_timer, 0u);
}

TEST_F(ServicesTest, SystemManagerVectorsFollowTheConfiguration) {
    auto target = [](int vec) {
        uint16_t off = pc::PeekW(0, vec * 4), seg = pc::PeekW(0, vec * 4 + 2);
        return std::pair{seg | off, pc::PeekB(seg, off)};
    };
    for (int vec : {0x7E, 0x7F}) {
        auto [addr, first] = target(vec);
        EXPECT_NE(addr, 0);
        EXPECT_NE(first, 0xCF) << vec;
    }
    Boot({Model::Hp200, true, false});
    EXPECT_EQ(target(0x7E).first, 0);     // not installed
    EXPECT_EQ(target(0x7F).second, 0xCF); // points at an IRET
    EXPECT_EQ(pc::SysMgr(0x4701, {}), 0xFFFF);
}

TEST_F(ServicesTest, ClipboardCarriesTextBetweenPrograms) {
    const char text[] = "hello palmtop";
    ASSERT_EQ(pc::SysMgr(0x4701, {}), 0);
    ASSERT_EQ(pc::SysMgr(0x4703, {reinterpret_cast<uintptr_t>("IhEdit")}), 0);
    ASSERT_EQ(pc::SysMgr(0x4705, {reinterpret_cast<uintptr_t>("TEXT")}), 0);
    ASSERT_EQ(pc::SysMgr(0x4709, {reinterpret_cast<uintptr_t>(text), 5}), 0);
    ASSERT_EQ(pc::SysMgr(0x4709, {reinterpret_cast<uintptr_t>(text + 5), 8}), 0);
    ASSERT_EQ(pc::SysMgr(0x4706, {}), 0);
    ASSERT_EQ(pc::SysMgr(0x4702, {}), 0);
    EXPECT_STREQ(img_->clip.owner, "IhEdit");

    uint16_t index = 99, length = 0;
    char buf[32] = {};
    ASSERT_EQ(pc::SysMgr(0x4701, {}), 0);
    EXPECT_NE(
        pc::SysMgr(0x4708, {reinterpret_cast<uintptr_t>("BMP"), reinterpret_cast<uintptr_t>(&index),
                            reinterpret_cast<uintptr_t>(&length)}),
        0);
    ASSERT_EQ(pc::SysMgr(0x4708,
                         {reinterpret_cast<uintptr_t>("TEXT"), reinterpret_cast<uintptr_t>(&index),
                          reinterpret_cast<uintptr_t>(&length)}),
              0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(length, std::strlen(text));
    ASSERT_EQ(pc::SysMgr(0x470A, {index, 6, reinterpret_cast<uintptr_t>(buf), 100}), 0);
    EXPECT_STREQ(buf, "palmtop");
    EXPECT_EQ(pc::SysMgr(0x4702, {}), 0);
    // Closed: nothing but open is served.
    EXPECT_NE(pc::SysMgr(0x4703, {reinterpret_cast<uintptr_t>("X")}), 0);
}

TEST_F(ServicesTest, GraphicsModeSwitchSetsTheVideoByteOnlyWithGraphicsServices) {
    img_->plane.rows[5][5] = 0xFF;
    Call(0x5F, 0x0006);
    EXPECT_EQ(pc::PeekB(0x40, 0x49), 6);
    EXPECT_EQ(img_->plane.rows[5][5], 0);
    Call(0x5F, 0x0003);
    EXPECT_EQ(pc::PeekB(0x40, 0x49), 3);

    Boot({Model::Hp200, false, true});
    pc::Regs r = Call(0x5F, 0x1000);
    EXPECT_EQ(r.ax, 0x1000);
    Call(0x5F, 0x0006);
    EXPECT_EQ(pc::PeekB(0x40, 0x49), 3);
}

} // namespace
