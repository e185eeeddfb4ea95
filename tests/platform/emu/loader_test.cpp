// The loader and the memory-control-block chain on a program's memory.
#include "platform/emu/blocks.h"
#include "platform/emu/loader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class LoaderTest : public testing::Test {
  protected:
    void SetUp() override {
        image_ = machine::CreateAnonymous({});
        ASSERT_NE(image_, nullptr);
        mem_ = std::make_unique<emu::Memory>(*image_);
        emu::InitBlocks(*mem_);
    }
    void TearDown() override { machine::DestroyAnonymous(image_); }

    uint16_t W(uint16_t seg, uint16_t off) const { return mem_->Read16(emu::Linear(seg, off)); }
    uint8_t B(uint16_t seg, uint16_t off) const { return mem_->Read8(emu::Linear(seg, off)); }

    // The chain as "owner:size" pieces, checking it ends at the top.
    std::string Chain() const {
        std::string out;
        uint16_t seg = emu::kFirstMcb;
        for (int i = 0; i < 64; ++i) {
            out += std::to_string(W(seg, 1)) + ":" + std::to_string(W(seg, 3)) + " ";
            if (B(seg, 0) == emu::kMcbLast) {
                EXPECT_EQ(seg + 1 + W(seg, 3), emu::kMemTop);
                return out;
            }
            EXPECT_EQ(B(seg, 0), emu::kMcbMiddle);
            seg = static_cast<uint16_t>(seg + 1 + W(seg, 3));
        }
        ADD_FAILURE() << "chain without end";
        return out;
    }

    machine::Image* image_ = nullptr;
    std::unique_ptr<emu::Memory> mem_;
};

TEST_F(LoaderTest, AComGetsThePspDosBuilds) {
    const std::string code = "\xB4\x4C\xCD\x21";
    emu::Start s;
    std::string error;
    ASSERT_TRUE(emu::Load(*mem_, code, "C:\\BIN\\X.COM", " b:one.txt two", {"A=1", "PATH=C:\\"}, &s,
                          &error))
        << error;
    EXPECT_EQ(s.cs, s.psp);
    EXPECT_EQ(s.ss, s.psp);
    EXPECT_EQ(s.ip, 0x100);
    EXPECT_EQ(s.sp, 0xFFFE);
    EXPECT_EQ(W(s.psp, s.sp), 0); // a RET goes to PSP:0000
    EXPECT_EQ(W(s.psp, 0), 0x20CD);
    EXPECT_EQ(B(s.psp, 0x100), 0xB4);
    // The block runs to the top of memory; the environment is its own.
    EXPECT_EQ(W(s.psp, 2), emu::kMemTop);
    const uint16_t env = W(s.psp, 0x2C);
    std::string block;
    for (uint16_t i = 0; i < 29; ++i)
        block += static_cast<char>(B(env, i));
    EXPECT_EQ(block, std::string("A=1\0PATH=C:\\\0\0\1\0C:\\BIN\\X.COM\0", 29));
    EXPECT_EQ(B(s.psp, 0x80), 14);
    EXPECT_EQ(B(s.psp, 0x81 + 14), '\r');
    EXPECT_EQ(B(s.psp, 0x5C), 2); // B:
    EXPECT_EQ(B(s.psp, 0x5D), 'O');
    EXPECT_EQ(B(s.psp, 0x6D), 'T');
    EXPECT_EQ(Chain(), std::to_string(s.psp) + ":2 " + std::to_string(s.psp) + ":" +
                           std::to_string(emu::kMemTop - s.psp) + " ");
}

TEST_F(LoaderTest, BlocksAreCutJoinedAndCheckedAsDosDoes) {
    uint16_t largest, error;
    const uint16_t a = emu::Allocate(*mem_, 0x100, 0x50, &largest, &error);
    const uint16_t b = emu::Allocate(*mem_, 0x100, 0x50, &largest, &error);
    ASSERT_NE(a, 0);
    ASSERT_EQ(b, a + 0x101);
    EXPECT_EQ(emu::Resize(*mem_, a, 0x200, &largest), emu::kNoMemory);
    EXPECT_EQ(largest, 0x100); // b is in the way
    EXPECT_EQ(emu::Free(*mem_, b), 0);
    EXPECT_EQ(emu::Resize(*mem_, a, 0x200, &largest), 0); // takes b's place
    EXPECT_EQ(emu::Free(*mem_, b), emu::kBadBlock);       // inside a now
    EXPECT_EQ(emu::Allocate(*mem_, 0xFFFF, 0x50, &largest, &error), 0);
    EXPECT_EQ(error, emu::kNoMemory);
    EXPECT_EQ(largest, emu::kMemTop - a - 0x200 - 1);
    EXPECT_EQ(Chain(), "80:512 0:" + std::to_string(largest) + " ");
    mem_->Write8(emu::Linear(static_cast<uint16_t>(a - 1), 0), 'X'); // a broken chain
    EXPECT_EQ(emu::Free(*mem_, a), emu::kMcbDestroyed);
    EXPECT_EQ(emu::Allocate(*mem_, 1, 0x50, &largest, &error), 0);
    EXPECT_EQ(error, emu::kMcbDestroyed);
}

TEST_F(LoaderTest, FileNamesParseIntoFcbs) {
    struct Case {
        const char* text;
        uint8_t flags;
        const char* fcb; // drive letter ('@' for none) and 11 name bytes
        uint8_t result;
        size_t taken;
    } cases[] = {
        {"one.txt", 0, "@ONE     TXT", 0, 7},
        {"  ;c:*.d?t rest", 1, "C????????D?T", 1, 10},
        {";x", 0, "@           ", 0, 0}, // separators only skipped when asked
        {"longername.text", 0, "@LONGERNATEX", 0, 15},
        {"a.b/c", 0, "@A       B  ", 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint8_t fcb[12];
        size_t taken;
        EXPECT_EQ(emu::ParseFcbName(c.text, c.flags, fcb, &taken), c.result);
        fcb[0] = static_cast<uint8_t>(fcb[0] + '@');
        EXPECT_EQ(std::string(reinterpret_cast<char*>(fcb), 12), c.fcb);
        EXPECT_EQ(taken, c.taken);
    }
}

} // namespace

// An overlay that is no .EXE is its bytes as they are, and one longer than a
// segment goes on into the next paragraphs, not round to its start.
TEST_F(LoaderTest, AFlatOverlayLongerThanASegmentLandsWhole) {
    constexpr uint16_t kSeg = 0x2000;
    std::string file(0x10000 + 0x20, '\0');
    for (size_t i = 0; i < file.size(); ++i)
        file[i] = static_cast<char>(i + (i >> 16) * 0x80); // each segment's its own
    uint16_t error = 0;
    ASSERT_TRUE(emu::LoadOverlay(*mem_, file, kSeg, 0x1234, &error)) << error;
    for (size_t at : {size_t{0}, size_t{0x1F}, size_t{0xFFFF}, size_t{0x10000}, file.size() - 1})
        EXPECT_EQ(mem_->Read8(kSeg * 16u + static_cast<uint32_t>(at)),
                  static_cast<uint8_t>(file[at]))
            << "byte " << at;
}
