// The launcher on the virtual palmtop, headless, as a user runs it: on a
// drive the test builds, with spark, 100 and a recording program on the
// PATH, started from C:\KESTREL, launching through its batch files and
// coming back after every program.
#include <gtest/gtest.h>
#include <png.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Sep(std::string s) {
    for (char& c : s)
        if (c == '^') c = '\x01';
    return s;
}

class LauncherRunTest : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/kestrel_run.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base_ = pattern;
        fs::create_directories(C("KESTREL"));
        fs::create_directories(C("BIN"));
        fs::create_directories(C("DOC"));
        fs::create_symlink(KESTREL, C("KESTREL/KESTREL.EXE"));
        fs::create_symlink(KESTREL, C("BIN/KESTREL.EXE"));
        fs::create_symlink(SPARK, C("BIN/SPARK.EXE"));
        fs::create_symlink(HUNDRED, C("BIN/100.EXE"));
        // A program that records how it was started.
        Program(C("BIN/EDIT.COM"), "echo \"EDIT $* in $(pwd)\" >> " + Log() + "\n");
    }
    void TearDown() override { fs::remove_all(base_); }

    std::string C(const std::string& rel) const { return base_ + "/c/" + rel; }
    std::string Log() const { return base_ + "/log"; }
    void File(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    void Program(const std::string& path, const std::string& body) {
        File(path, "#!/bin/sh\n" + body);
        chmod(path.c_str(), 0755);
    }
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Starts the launcher in the palmtop with this key script.
    int Run(const std::string& keys) {
        File(base_ + "/keys", keys);
        const std::string command = std::string(PALMTOP) + " --headless --root=" + base_ +
                                    "/root --drive C=" + base_ + "/c --keys=" + base_ +
                                    "/keys -- 'C:\\KESTREL\\KESTREL.EXE' >" + base_ + "/out 2>" +
                                    base_ + "/err";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status));
        return WEXITSTATUS(status);
    }
    std::string Out() const { return Slurp(base_ + "/out"); }
    std::string Err() const { return Slurp(base_ + "/err"); }

    // A screenshot read back, one byte per pixel: 1 dark.
    std::vector<uint8_t> Shot(const std::string& name) const {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, (base_ + "/" + name).c_str())) return {};
        image.format = PNG_FORMAT_GRAY;
        std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
        for (uint8_t& px : pixels)
            px = px < 128;
        EXPECT_EQ(image.width, 640u);
        return pixels;
    }
    static int Ink(const std::vector<uint8_t>& shot, int x1, int y1, int x2, int y2) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                n += shot[static_cast<size_t>(y * 640 + x)];
        return n;
    }

    // The example menu: the editor entry is number 4.
    void ExampleMenu() {
        File(C("KESTREL/menu.dat"), Sep("Main^203\r\n"
                                        "A.COM^^One^0^0\r\nB.COM^^Two^0^0\r\n"
                                        "C.COM^^Three^0^0\r\nD.COM^^Four^0^0\r\n"
                                        "EDIT.COM NOTES.TXT^C:\\DOC^Notes^0^242\r\n"));
    }

    std::string base_;
};

TEST_F(LauncherRunTest, EnterLaunchesThroughTheBatchFileAndComesBackOnTheEntry) {
    ExampleMenu();
    EXPECT_EQ(Run("Down Down Down Down Enter shot " + base_ + "/back.png F10"), 0);
    EXPECT_EQ(Slurp(C("KESTREL/ksexe.bat")), "@echo off\r\ncls\r\nspark g3 pw lo\r\nC:\r\n"
                                             "cd \\DOC\r\nEDIT.COM NOTES.TXT\r\nC:\r\n"
                                             "cd \\KESTREL\r\nspark g4 pw lf\r\n"
                                             "KESTREL.EXE menu.dat 4 1 menu.dat 2\r\n");
    EXPECT_EQ(Slurp(Log()), "EDIT NOTES.TXT in " + fs::canonical(C("DOC")).string() + "\n");
    // Back in layout 2 with the pointer on row 4 (y 54) and nowhere else.
    const std::vector<uint8_t> shot = Shot("back.png");
    ASSERT_FALSE(shot.empty());
    EXPECT_GT(Ink(shot, 12, 54, 21, 64), 0);
    EXPECT_EQ(Ink(shot, 12, 10, 21, 53) + Ink(shot, 12, 65, 21, 189), 0);
    EXPECT_GT(Ink(shot, 30, 54, 69, 64), 0); // "Notes" beside it
    // The title line above the list and the function-key bar below it.
    EXPECT_GT(Ink(shot, 0, 0, 639, 9), 640 * 10 / 2);
    for (int box = 0; box < 10; ++box) {
        SCOPED_TRACE(box);
        EXPECT_GT(Ink(shot, 31 + box * 60, 190, 88 + box * 60, 199), 58 * 10 / 2);
    }
    // F10 left the defaults batch file under the other name, and it ran.
    EXPECT_EQ(Slurp(C("KESTREL/ksex1.bat")), "@echo off\r\ncls\r\nspark g4 pw lf\r\ncls\r\n");
    EXPECT_EQ(Err(), "");
}

TEST_F(LauncherRunTest, TheNextLaunchWritesTheOtherBatchFile) {
    ExampleMenu();
    EXPECT_EQ(Run("End Enter Enter F10"), 0);
    const std::string ran = "EDIT NOTES.TXT in " + fs::canonical(C("DOC")).string() + "\n";
    EXPECT_EQ(Slurp(Log()), ran + ran);
    const std::string batch = Slurp(C("KESTREL/ksex1.bat"));
    EXPECT_NE(batch.find("KESTREL.EXE menu.dat 4 e menu.dat 2\r\n"), std::string::npos) << batch;
}

TEST_F(LauncherRunTest, ApplicationEntryPushesItsKeyForTheCommand100) {
    File(C("KESTREL/menu.dat"), Sep("Apps^0\r\n#Filer^^Files^0^0\r\n"));
    EXPECT_EQ(Run("Enter Space F10"), 0);
    EXPECT_EQ(Slurp(C("KESTREL/ksexe.bat")),
              "@echo off\r\ncls\r\nkestrel /k a800\r\n100\r\nC:\r\n"
              "cd \\KESTREL\r\nKESTREL.EXE menu.dat 0 1 menu.dat 2\r\n");
    EXPECT_NE(Out().find("Built-in applications: Filer"), std::string::npos) << Out();
}

TEST_F(LauncherRunTest, MissingMenuIsReportedAndALaterSaveCreatesIt) {
    EXPECT_EQ(Run("shot " + base_ + "/missing.png Enter F10"), 0);
    // The message box stands in the middle of the empty list.
    const std::vector<uint8_t> shot = Shot("missing.png");
    ASSERT_FALSE(shot.empty());
    EXPECT_GT(Ink(shot, 160, 70, 480, 130), 0);
    EXPECT_FALSE(fs::exists(C("KESTREL/menu.dat")));
    EXPECT_EQ(Run("Enter Shift+F2 F10"), 0);
    EXPECT_EQ(Slurp(C("KESTREL/menu.dat")), Sep("no title^0\r\n"));
}

} // namespace
