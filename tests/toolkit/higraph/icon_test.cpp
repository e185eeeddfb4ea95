#include "toolkit/higraph/higraph.h"

#include "toolkit/mem/mem.h"

#include "tests/toolkit/fixture.h"

#include <cstring>
#include <string>

namespace {

class IconTest : public ToolkitTest {
  protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        MountC();
    }
    static std::string Icon(int width, int depth, int rows_present, char fill = '\x5A') {
        std::string s;
        for (int v : {1, 1, width, depth}) {
            s += static_cast<char>(v & 0xFF);
            s += static_cast<char>(v >> 8 & 0xFF);
        }
        return s + std::string(static_cast<size_t>(rows_present * ((width + 7) / 8)), fill);
    }
};

TEST_F(IconTest, LoadsTheWholeFileAsTheImage) {
    const std::string icon = Icon(45, 31, 31);
    ASSERT_EQ(icon.size(), 194u); // 6 bytes a row
    MakeFile("ICONS/EDIT.ICN", icon);
    IMGHDR* img = LoadImg("C:\\ICONS\\EDIT.ICN");
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->Planes, 1);
    EXPECT_EQ(img->Bits, 1);
    EXPECT_EQ(img->Width, 45);
    EXPECT_EQ(img->Depth, 31);
    EXPECT_EQ(std::memcmp(img, icon.data(), icon.size()), 0);
    PalFree(img);
    // Relative to the current directory, and a one-pixel-wide image.
    MakeFile("THIN.ICN", Icon(1, 3, 3, '\x80'));
    img = LoadImg("thin.icn");
    ASSERT_NE(img, nullptr);
    Init();
    PutImg(10, 10, 0, img);
    EXPECT_EQ(Count(10, 10, 17, 12), 3);
    EXPECT_EQ(Count(10, 10, 10, 12), 3);
    PalFree(img);
}

TEST_F(IconTest, RefusesFilesItCannotDraw) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"EMPTY.ICN", ""},
        {"HALF.ICN", Icon(45, 31, 30)},             // a row short of its header
        {"STUB.ICN", Icon(45, 31, 0).substr(0, 6)}, // not even a header
        {"NEG.ICN", Icon(-8, 2, 0)},                // no such image
        {"HUGE.ICN", Icon(16, 32764, 32764)},       // 65 536 bytes
    };
    EXPECT_EQ(LoadImg("C:\\NOSUCH.ICN"), nullptr);
    EXPECT_EQ(LoadImg("C:\\NODIR\\NOSUCH.ICN"), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeFile(c.name, c.bytes);
        EXPECT_EQ(LoadImg(c.name), nullptr);
    }
    // The longest file a 16-bit length holds is still an image.
    MakeFile("BIG.ICN", Icon(16, 32763, 32763) + "\x01");
    IMGHDR* img = LoadImg("BIG.ICN");
    ASSERT_NE(img, nullptr);
    PalFree(img);
}

} // namespace
