#include "tools/icn/icn_image.h"
#include "tools/icn/png_bitmap.h"

#include <gtest/gtest.h>

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// A picture whose every row and column differs, so a swapped axis, a lost
// edge column or a shifted bit shows.
icn::Bitmap Pattern(int width, int height) {
    icn::Bitmap b{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.At(x, y) = (x * 7 + y * 3 + x * y) % 5 < 2;
    b.At(width - 1, 0) = 1;
    b.At(0, height - 1) = 0;
    return b;
}

class IcnFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/icn_test.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const char* name) const { return (dir_ / name).string(); }

    static std::vector<uint8_t> Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

    static int Run(const std::string& a, const std::string& b) {
        return Icn("'" + a + "' '" + b + "'");
    }
    static int Icn(const std::string& args) {
        std::string cmd = std::string(ICN_BINARY) + " " + args + " >/dev/null 2>&1";
        int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir_;
};

TEST(IcnImage, LayoutOfTheLauncherCell) {
    icn::Bitmap b{45, 31, std::vector<uint8_t>(45 * 31)};
    b.At(0, 0) = 1;  // leftmost pixel: top bit of the first byte
    b.At(44, 0) = 1; // 45th pixel: top bit of the sixth byte
    b.At(8, 30) = 1; // last row, ninth pixel
    std::vector<uint8_t> icon = icn::EncodeIcn(b);
    ASSERT_EQ(icon.size(), 194u);
    EXPECT_EQ(std::vector<uint8_t>(icon.begin(), icon.begin() + 8),
              (std::vector<uint8_t>{1, 0, 1, 0, 45, 0, 31, 0}));
    EXPECT_EQ(icon[8], 0x80);
    EXPECT_EQ(icon[8 + 5], 0x08);
    EXPECT_EQ(icon[8 + 30 * 6 + 1], 0x80);
    int set = 0;
    for (size_t i = 8; i < icon.size(); ++i)
        set += __builtin_popcount(icon[i]);
    EXPECT_EQ(set, 3);
}

TEST(IcnImage, DecodesWhatItEncodes) {
    for (auto [w, h] : {std::pair{1, 1}, {8, 3}, {9, 2}, {45, 31}, {300, 5}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        icn::Bitmap in = Pattern(w, h), out;
        std::string error;
        std::vector<uint8_t> bytes = icn::EncodeIcn(in);
        EXPECT_EQ(bytes.size(), icn::IcnSize(w, h));
        ASSERT_TRUE(icn::DecodeIcn(bytes, &out, &error)) << error;
        EXPECT_EQ(out.width, w);
        EXPECT_EQ(out.height, h);
        EXPECT_EQ(out.pixels, in.pixels);
    }
}

TEST(IcnImage, RefusesWhatIsNoIcon) {
    std::vector<uint8_t> good = icn::EncodeIcn(Pattern(45, 31));
    auto with = [&](size_t at, uint8_t v) {
        std::vector<uint8_t> b = good;
        b[at] = v;
        return b;
    };
    std::vector<uint8_t> shorter(good.begin(), good.end() - 1), longer = good;
    longer.push_back(0);
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"empty", {}},
        {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 7)},
        {"two planes", with(0, 2)},
        {"two bits", with(2, 2)},
        {"width 0", with(4, 0)},
        {"negative depth", with(7, 0x80)},
        {"one byte short", shorter},
        {"one byte over", longer},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        icn::Bitmap out;
        std::string error;
        EXPECT_FALSE(icn::DecodeIcn(bytes, &out, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(IcnFiles, PngToIconToPngKeepsThePixels) {
    const icn::Bitmap picture = Pattern(45, 31);
    std::string error;
    ASSERT_TRUE(icn::WritePngBitmap(Path("a.png"), picture, &error)) << error;
    ASSERT_EQ(Run(Path("a.png"), Path("A.ICN")), 0);
    std::vector<uint8_t> icon = Read(Path("A.ICN"));
    EXPECT_EQ(icon.size(), 194u);
    EXPECT_EQ(icon, icn::EncodeIcn(picture));

    ASSERT_EQ(Run(Path("A.ICN"), Path("b.png")), 0);
    icn::Bitmap back;
    ASSERT_TRUE(icn::ReadPngBitmap(Path("b.png"), &back, &error)) << error;
    EXPECT_EQ(back.width, 45);
    EXPECT_EQ(back.height, 31);
    EXPECT_EQ(back.pixels, picture.pixels);
}

// A drawn picture is rarely pure black and white: grey levels split at half,
// and transparent pixels are background whatever their colour.
TEST_F(IcnFiles, ColourPicturesAreSplitIntoDarkAndLight) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = 4;
    image.height = 1;
    image.format = PNG_FORMAT_RGBA;
    const uint8_t rgba[] = {0x20, 0x20, 0x20, 0xFF,  // dark grey: dark
                            0xE0, 0xE0, 0xE0, 0xFF,  // light grey: light
                            0x00, 0x00, 0x00, 0x00,  // transparent black: light
                            0x00, 0x00, 0xC0, 0xFF}; // deep blue: dark
    ASSERT_TRUE(png_image_write_to_file(&image, Path("c.png").c_str(), 0, rgba, 0, nullptr));
    ASSERT_EQ(Run(Path("c.png"), Path("C.ICN")), 0);
    EXPECT_EQ(Read(Path("C.ICN")), (std::vector<uint8_t>{1, 0, 1, 0, 4, 0, 1, 0, 0x90}));
}

TEST_F(IcnFiles, BadInputFailsAndWritesNothing) {
    Write(Path("bad.ICN"), {1, 0, 1, 0, 45, 0, 31, 0, 0xFF});
    EXPECT_EQ(Run(Path("bad.ICN"), Path("out.png")), 1);
    EXPECT_EQ(Run(Path("missing.png"), Path("out.ICN")), 1);
    EXPECT_FALSE(fs::exists(Path("out.png")));
    EXPECT_FALSE(fs::exists(Path("out.ICN")));
    EXPECT_EQ(Icn("only-one"), 2);
}

} // namespace
