// The palmtop's screen and services from a DOS program: the screen memory
// at B800h in mode 6 is the machine's graphics plane in both directions;
// int 5Fh reaches the graphics services with its buffers and the fonts in
// the program's memory; int 7Eh the System Manager's clipboard.
#include "tests/platform/emu/run_fixture.h"

#include <set>
#include <utility>

namespace {

class GraphicsTest : public DosRunTest {
  protected:
    // Runs DRAW with a letter; the screen it left, as rows of '#' and '.'.
    std::vector<std::string> Draw(const std::string& how) {
        const std::string shot = base_ + "/" + how + ".png";
        EXPECT_EQ(Run("DRAW " + how, "--shot=" + shot), 0) << Err();
        return Pixels(shot);
    }
};

using Points = std::set<std::pair<int, int>>;

// Every pixel differing from `dark`: the first few, named.
std::string Mismatches(const std::vector<std::string>& shot, const Points& dark) {
    std::string out;
    int shown = 0;
    for (int y = 0; y < static_cast<int>(shot.size()); ++y)
        for (int x = 0; x < static_cast<int>(shot[y].size()); ++x)
            if ((shot[y][x] == '#') != dark.count({x, y}) && shown++ < 8)
                out += "(" + std::to_string(x) + "," + std::to_string(y) + ") ";
    return out;
}

Points LineAndBox() {
    Points p;
    for (int i = 0; i < 100; ++i)
        p.insert({i, i});
    for (int x = 200; x <= 299; ++x)
        p.insert({x, 50}), p.insert({x, 149});
    for (int y = 50; y <= 149; ++y)
        p.insert({200, y}), p.insert({299, y});
    return p;
}

// Bits set in B800h (both banks, high bit leftmost) are exactly the shot's
// dark pixels; the services' line and box read back through B800h and
// written again after a mode switch cleared the screen give the same.
TEST_F(GraphicsTest, ScreenMemoryAndTheServicesDrawTheSamePixels) {
    for (const char* how : {"B", "G"}) {
        const std::vector<std::string> shot = Draw(how);
        ASSERT_EQ(shot.size(), 200u) << how;
        ASSERT_EQ(shot[0].size(), 640u) << how;
        EXPECT_EQ(Mismatches(shot, LineAndBox()), "") << how;
    }
}

// The font address of function 10h is the font itself in the program's
// memory: its "A" copied into screen memory looks as the services' text.
TEST_F(GraphicsTest, TheFontAddressLeadsToTheFontInTheProgramsMemory) {
    const std::vector<std::string> shot = Draw("F");
    ASSERT_EQ(shot.size(), 200u);
    int ink = 0;
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(shot[y].substr(0, 8), shot[y].substr(16, 8)) << "row " << y;
        ink += static_cast<int>(std::count(shot[y].begin(), shot[y].begin() + 8, '#'));
    }
    EXPECT_GT(ink, 8); // a letter, not a blank cell
}

// Get image into a buffer of the program and put image from it.
TEST_F(GraphicsTest, ImagesGoThroughTheProgramsBuffers) {
    const std::vector<std::string> shot = Draw("I");
    Points dark;
    for (int i = 0; i < 100; ++i)
        dark.insert({i, i});
    for (int i = 0; i < 32; ++i)
        dark.insert({400 + i, 100 + i});
    EXPECT_EQ(Mismatches(shot, dark), "");
}

// The clipboard services called as the palmtop's C programs call them,
// arguments on the stack: what the program put there is the machine's
// clipboard, found and read back; DI comes back as it went in.
TEST_F(GraphicsTest, TheSystemManagersClipboardTakesArgumentsFromTheStack) {
    EXPECT_EQ(Run("CLIP"), 0);
    EXPECT_EQ(Out(), "0000 0000 0000 0000 0000 0000 0000 0000 from DOS\r\n1234\r\n");
    machine::Image* img = Machine();
    ASSERT_NE(img, nullptr);
    EXPECT_STREQ(img->clip.owner, "DOSPROG");
    ASSERT_EQ(img->clip.count, 1);
    EXPECT_STREQ(img->clip.reps[0].name, "TEXT");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(img->clip.data), img->clip.used),
              "from DOS");
    machine::CloseFile(img);
}

// A BEL written through DOS or the BIOS teletype is a beep: the machine
// counts it for the window to sound, and the screen shows nothing of it.
TEST_F(GraphicsTest, BellsAreBeepsNotCharacters) {
    EXPECT_EQ(Run("BEEP"), 0);
    machine::Image* img = Machine();
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->beeps, 2u);
    for (const auto& row : img->text.cells)
        for (uint16_t cell : row)
            EXPECT_NE(cell & 0xFF, 7);
    machine::CloseFile(img);
}

} // namespace
