// The demo drive's real DOS programs, each started from its launcher entry
// as a user would: the launcher ends, the program runs on the emulator and
// waits for a key, and the launcher comes back on the same entry.
#include "tests/common/file_text.h"
#include "tests/common/grey_png.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Dark pixels in a shot's box, or -1 when it cannot be read.
int Ink(const fs::path& shot, int x1, int y1, int x2, int y2) {
    const GreyPng png = ReadGreyPng(shot);
    if (png.grey.empty()) return -1;
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            n += png.Dark(x, y);
    return n;
}

struct Case {
    const char* program;
    const char* keys;  // from the launcher's start to the program's wait
    int entry;         // the entry the launcher comes back on
    const char* shown; // in the console's output, when it prints
    int text_row;      // a row of 8 pixels the program's screen fills, or -1
    bool graphics;     // its screen is the plane, drawn by the program
};

const Case kCases[] = {
    {"SYSINFO", "End Up Up Enter", 10, "System information (a real DOS program)", -1, false},
    {"CHARS", "End Up Enter", 11, "", 0, false},
    {"SKETCH", "End Enter", 12, "", -1, true},
};

TEST(DemoDosProgramTest, EachIsStartedFromItsEntryAndTheLauncherComesBackThere) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.program);
        char pattern[] = "/tmp/demo_dos.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const fs::path base = pattern;
        const fs::path shot = base / "shot.png";
        // A shot while the program waits for its key, then the key, then F10.
        std::ofstream(base / "keys") << c.keys << " shot " << shot.string() << " x F10\n";
        // Drive C made by the runner from the demo drive, as on a first run.
        const std::string command =
            std::string(PALMTOP) + " --headless --root=" + (base / "root").string() +
            " --keys=" + (base / "keys").string() + " --clock=2026-12-23T09:30:00 >" +
            (base / "out").string() + " 2>" + (base / "err").string();
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        const std::string out = FileText(base / "out");
        EXPECT_NE(out.find(c.shown), std::string::npos) << out;
        if (c.text_row >= 0) {
            EXPECT_GT(Ink(shot, 0, c.text_row * 8, 639, c.text_row * 8 + 7), 0);
        }
        if (c.graphics) {
            // The frame it draws around the whole screen.
            EXPECT_EQ(Ink(shot, 0, 0, 639, 0), 640);
            EXPECT_EQ(Ink(shot, 0, 0, 0, 199), 200);
        }
        // The launch went through the batch file, which started the
        // launcher again on the program's entry.
        std::string batch;
        for (const char* name : {"ksexe.bat", "ksex1.bat"}) {
            const std::string text = FileText(base / "root/C/kestrel" / name);
            if (text.find(c.program) != std::string::npos) batch = text;
        }
        EXPECT_NE(batch.find(std::string("\r\n") + c.program + "\r\n"), std::string::npos) << batch;
        EXPECT_NE(batch.find("KESTREL.EXE MENU.DAT " + std::to_string(c.entry) + " "),
                  std::string::npos)
            << batch;
        EXPECT_EQ(FileText(base / "err"), "");
        fs::remove_all(base);
    }
}

// SYSINFO tells the machine and the palmtop's clock.
TEST(DemoDosProgramTest, SysinfoTellsTheMachineAndTheTime) {
    char pattern[] = "/tmp/demo_dos.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path base = pattern;
    std::ofstream(base / "keys") << "x\n";
    const std::string command =
        std::string(PALMTOP) + " --headless --root=" + (base / "root").string() +
        " --keys=" + (base / "keys").string() + " --clock=2026-12-23T09:30:00 -- SYSINFO >" +
        (base / "out").string() + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    const std::string out = FileText(base / "out");
    EXPECT_NE(out.find("Machine       HP 200LX"), std::string::npos) << out;
    EXPECT_NE(out.find("Date and time 2026-12-23 09:30"), std::string::npos) << out;
    fs::remove_all(base);
}

} // namespace
