#include "platform/front/png.h"
#include "tests/common/grey_png.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

TEST(PngTest, WritesThePlaneDarkOnLightAtEachScale) {
    gfx::Plane plane;
    std::memset(&plane, 0, sizeof plane);
    plane.rows[0][0] = 0x80;    // (0,0)
    plane.rows[199][79] = 0x01; // (639,199)
    plane.rows[10][2] = 0x10;   // (19,10)
    const std::string path = ::testing::TempDir() + "plane.png";
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        ASSERT_TRUE(front::WritePng(plane, path, scale));
        const GreyPng d = ReadGreyPng(path);
        ASSERT_EQ(d.width, 640 * scale);
        ASSERT_EQ(d.height, 200 * scale);
        auto at = [&](int x, int y) { return d.grey[y * scale * d.width + x * scale]; };
        const uint8_t dark = at(0, 0), light = at(1, 0);
        EXPECT_LT(dark, 64);
        EXPECT_GT(light, 192);
        EXPECT_EQ(at(639, 199), dark);
        EXPECT_EQ(at(19, 10), dark);
        EXPECT_EQ(at(18, 10), light);
        EXPECT_EQ(d.grey[(11 * scale - 1) * d.width + 20 * scale - 1], dark); // inside the square
        int darks = 0;
        for (uint8_t v : d.grey)
            darks += v == dark;
        EXPECT_EQ(darks, 3 * scale * scale);
    }
    std::remove(path.c_str());
}

TEST(PngTest, ReportsAFileThatCannotBeWritten) {
    gfx::Plane plane{};
    EXPECT_FALSE(front::WritePng(plane, "/nonexistent-dir/x.png"));
}

} // namespace
