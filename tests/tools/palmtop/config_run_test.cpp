// The configuration file as a user meets it: a folder of one's own made a
// drive with --remember, and an entry of the launcher on it that works at
// the next start without flags; the command line winning over the file; a
// bad file refused before anything runs.
#include "tests/common/file_text.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A .COM that prints its text and ends: mov dx,010Ch; mov ah,9; int 21h;
// mov ax,4C00h; int 21h; the text.
void WriteHello(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary)
        << std::string("\xBA\x0C\x01\xB4\x09\xCD\x21\xB8\x00\x4C\xCD\x21", 12) << text << "$";
}

class ConfigRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/config_run_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base_ = pattern;
        conf_ = base_ / "config" / "palmtop.conf";
        setenv("PALMTOP_CONFIG", conf_.c_str(), 1);
        // The root in its default place, so that no --root is remembered.
        setenv("XDG_DATA_HOME", (base_ / "data").c_str(), 1);
        fs::create_directories(base_ / "dos");
        WriteHello(base_ / "dos" / "HELLO.COM", "hello from my folder");
    }
    void TearDown() override {
        unsetenv("PALMTOP_CONFIG");
        unsetenv("XDG_DATA_HOME");
        fs::remove_all(base_);
    }

    // The palmtop run headless; its exit status.
    int Run(const std::string& args) {
        const std::string command = std::string(PALMTOP) + " --headless " + args + " >" +
                                    (base_ / "out").string() + " 2>" + (base_ / "err").string();
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Out() const { return FileText(base_ / "out"); }
    std::string Err() const { return FileText(base_ / "err"); }

    fs::path base_, conf_;
};

TEST_F(ConfigRunTest, ARememberedDriveIsThereAtTheNextStartWithoutFlags) {
    fs::create_directories(conf_.parent_path());
    std::ofstream(conf_) << "# my palmtop\nscale = 2\n";
    // Given as a relative folder, remembered as an absolute one.
    ASSERT_EQ(Run("--drive=D=" + fs::relative(base_ / "dos").string() + " --remember -- VER"), 0)
        << Err();
    EXPECT_EQ(Err(), "palmtop: remembered in " + conf_.string() +
                         ": drive = D=" + (base_ / "dos").string() + "\n");
    EXPECT_EQ(FileText(conf_),
              "# my palmtop\nscale = 2\ndrive = D=" + (base_ / "dos").string() + "\n");

    // An entry on drive D in the launcher's menu, started from the launcher.
    std::ofstream(base_ / "data" / "palmtop" / "C" / "kestrel" / "menu.dat",
                  std::ios::app | std::ios::binary)
        << "HELLO\x01"
           "D:\\\x01"
           "Hello from D\x01"
           "0\x01"
           "0\r\n";
    std::ofstream(base_ / "keys") << "End Enter F10\n";
    EXPECT_EQ(Run("--keys=" + (base_ / "keys").string()), 0) << Err();
    EXPECT_NE(Out().find("hello from my folder"), std::string::npos) << Out();

    // The command line wins over the file.
    fs::create_directories(base_ / "other");
    WriteHello(base_ / "other" / "HELLO.COM", "hello from another folder");
    EXPECT_EQ(Run("--drive=D=" + (base_ / "other").string() + " -- D:\\HELLO"), 0) << Err();
    EXPECT_NE(Out().find("hello from another folder"), std::string::npos) << Out();
}

TEST_F(ConfigRunTest, ABadFileIsRefusedBeforeAnythingRuns) {
    fs::create_directories(conf_.parent_path());
    std::ofstream(conf_) << "scale = 2\nbogus = 1\n";
    EXPECT_EQ(Run("-- ECHO ran"), 2);
    EXPECT_EQ(Err(), "palmtop: " + conf_.string() + ":2: unknown key 'bogus' (see palmtop(1))\n");
    EXPECT_EQ(Out().find("ran"), std::string::npos) << Out();
    // --help still helps.
    EXPECT_EQ(Run("--help"), 0);

    // A drive whose folder is gone (a card not inserted) is named with its
    // line, unless the command line gives that drive another folder.
    std::ofstream(conf_) << "# drives\ndrive = E=" << (base_ / "card").string() << "\n";
    EXPECT_EQ(Run("-- ECHO ran"), 2);
    EXPECT_EQ(Err(), "palmtop: " + conf_.string() + ":2: " + (base_ / "card").string() +
                         ": not a folder\n");
    EXPECT_EQ(Run("--drive=E=" + (base_ / "dos").string() + " -- E:\\HELLO"), 0) << Err();
    EXPECT_NE(Out().find("hello from my folder"), std::string::npos) << Out();
}

TEST_F(ConfigRunTest, RememberWithoutSettingsOrWithABadDriveWritesNothing) {
    EXPECT_EQ(Run("--remember -- VER"), 2);
    EXPECT_NE(Err().find("--remember keeps the settings given with it"), std::string::npos)
        << Err();
    EXPECT_EQ(Run("--drive=D=" + (base_ / "gone").string() + " --remember -- VER"), 2);
    EXPECT_NE(Err().find("not a folder"), std::string::npos) << Err();
    EXPECT_FALSE(fs::exists(conf_));
}

} // namespace
