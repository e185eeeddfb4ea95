// The demo drive's real DOS program, started from its launcher entry as a
// user would: the launcher ends, the program runs on the emulator and waits
// for a key, and the launcher comes back on the same entry.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(DemoDosProgramTest, TheLauncherStartsItAndComesBackOnItsEntry) {
    char pattern[] = "/tmp/demo_dos.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path base = pattern;
    std::ofstream(base / "keys") << "End Enter x F10\n";
    // Drive C made by the runner from the demo drive, as on a first run.
    const std::string command =
        std::string(PALMTOP) + " --headless --root=" + (base / "root").string() +
        " --keys=" + (base / "keys").string() + " --clock=2026-12-23T09:30:00 >" +
        (base / "out").string() + " 2>" + (base / "err").string();
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string out = Slurp(base / "out");
    EXPECT_NE(out.find("System information (a real DOS program)"), std::string::npos) << out;
    EXPECT_NE(out.find("Machine       HP 200LX"), std::string::npos);
    EXPECT_NE(out.find("Date and time 2026-12-23 09:30"), std::string::npos);
    // The launch went through the batch file, which started the launcher
    // again on the last entry, the eleventh.
    std::string batch;
    for (const char* name : {"ksexe.bat", "ksex1.bat"}) {
        const std::string text = Slurp(base / "root/C/kestrel" / name);
        if (text.find("SYSINFO") != std::string::npos) batch = text;
    }
    EXPECT_NE(batch.find("\r\nSYSINFO\r\n"), std::string::npos) << batch;
    EXPECT_NE(batch.find("KESTREL.EXE MENU.DAT 10 "), std::string::npos) << batch;
    EXPECT_EQ(Slurp(base / "err"), "");
    fs::remove_all(base);
}

} // namespace
