#include "platform/machine/image.h"
#include "platform/machine/pc.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class ImageFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char dir[] = "/tmp/imageXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        path_ = dir_ + "/machine.img";
    }
    void TearDown() override {
        std::remove(path_.c_str());
        rmdir(dir_.c_str());
    }
    void Write(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
    std::string Read() {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::string dir_, path_;
};

TEST_F(ImageFileTest, CreatedImageMapsSharedAndKeepsChanges) {
    std::string error;
    ASSERT_TRUE(machine::CreateFile(path_, {}, &error)) << error;
    machine::Image* img = machine::OpenFile(path_, &error);
    ASSERT_NE(img, nullptr) << error;
    img->ctl_regs[0x40] = 0x5A;
    ASSERT_TRUE(machine::SyncFile(*img));
    machine::CloseFile(img);

    img = machine::OpenFile(path_, &error);
    ASSERT_NE(img, nullptr) << error;
    EXPECT_EQ(img->ctl_regs[0x40], 0x5A);
    EXPECT_EQ(img->model, machine::Model::Hp200);
    machine::CloseFile(img);
    EXPECT_NE(access((path_ + ".new").c_str(), F_OK), 0);
}

TEST_F(ImageFileTest, ForeignFilesAreRefusedByNameAndLeftAlone) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    machine::Image* good = machine::CreateAnonymous({});
    std::string whole(reinterpret_cast<const char*>(good), sizeof *good);
    machine::DestroyAnonymous(good);
    std::string older = whole;
    older[8] = 0; // version field
    const Case cases[] = {
        {"empty", ""},
        {"text file", std::string(200000, 'x')},
        {"older version", older},
        {"cut short", whole.substr(0, whole.size() / 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.bytes);
        std::string error;
        EXPECT_EQ(machine::OpenFile(path_, &error), nullptr);
        EXPECT_NE(error.find(path_), std::string::npos) << error;
        EXPECT_EQ(Read(), c.bytes);
    }
}

TEST(Image, FreshValuesAreThoseOfARunning200LX) {
    machine::Image* img = machine::CreateAnonymous({});
    machine::Use(img);
    EXPECT_EQ(pc::PeekB(0x40, 0x49), 3);       // CGA text
    EXPECT_EQ(pc::PeekB(0x40, 0x9F), 0x03);    // 80 x 25
    EXPECT_EQ(pc::PeekB(0x40, 0xD4) & 0x80, 0); // alkaline
    EXPECT_EQ(pc::PeekW(0x40, 0xA3), 5455);    // five minutes
    EXPECT_EQ(pc::PeekW(0x40, 0xA1), 5455);
    EXPECT_EQ(pc::PeekB(0x40, 0x93), 0);
    EXPECT_EQ(img->ctl_regs[0x1E] >> 6, 2); // medium volume
    EXPECT_EQ(img->ctl_regs[0x51], 0x20);   // serial port on the wire
    unsigned v = pc::PeekB(0x40, 0x9A) * 27 / 10 + 160;
    EXPECT_GE(v, 390u);
    EXPECT_LE(v, 410u);
    machine::DestroyAnonymous(img);
}

} // namespace
