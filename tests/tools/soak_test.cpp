// The soak: its keys are the same for a run number everywhere, its judge
// finds what a run must not do, and the runs that once found something run
// clean.
#include "platform/front/keyscript.h"
#include "tools/soak/monkey.h"
#include "tools/soak/scratch.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// The keys of a run depend on its number and length alone, so a finding can be replayed from the
// run number. The test also holds MonkeyKeys and ParseKeyScript to the same script format.
TEST(MonkeyTest, ARunNumberGivesTheSameKeysAndTheScriptParses) {
    EXPECT_EQ(soak::MonkeyKeys(7, 500), soak::MonkeyKeys(7, 500));
    EXPECT_NE(soak::MonkeyKeys(7, 500), soak::MonkeyKeys(8, 500));
    // The first keys of a longer run are those of a shorter one.
    const std::string shorter = soak::MonkeyKeys(7, 100);
    // The last character of the shorter script is left out on both sides, so the longer script may
    // go on there with a different separator.
    EXPECT_EQ(soak::MonkeyKeys(7, 500).substr(0, shorter.size() - 1),
              shorter.substr(0, shorter.size() - 1));
    // Codes are gathered over 20 runs of 400 keys, 8000 steps in all. As the keys are fixed by the
    // run number, the check below gives the same result at each execution.
    std::set<uint16_t> codes;
    for (uint32_t run = 0; run < 20; ++run) {
        std::vector<front::ScriptStep> steps;
        std::string error;
        // A script that does not parse ends the test here, since the steps would mean nothing; the
        // parser's message is printed.
        ASSERT_TRUE(front::ParseKeyScript(soak::MonkeyKeys(run, 400), "keys", &steps, &error))
            << error;
        EXPECT_EQ(steps.size(), 400u);
        for (const front::ScriptStep& s : steps)
            codes.insert(s.code);
    }
    // Every key the launcher dispatches comes up.
    for (uint16_t key :
         {0x1C0D, 0x011B, 0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00, 0x4000, 0x4100, 0x4200, 0x4300,
          0x4400, 0x4700, 0x4800, 0x4900, 0x4F00, 0x5000, 0x5100, 0x5200, 0x5300, 0x5400, 0x5500,
          0x5600, 0x5800, 0x5900, 0x5A00, 0xC800, 0xD000, 0xD400, 0xD500, 0xD600, 0x1C0A})
        EXPECT_TRUE(codes.count(key)) << std::hex << key;
}

// The script holds 13 keys on three lines, and the line starting with # adds none. The second
// argument is how many keys the run took before it ended.
TEST(MonkeyTest, RemovingKeysCountsOnlyKeysTaken) {
    const std::string script =
        "# run 1\nDown F4 Up Del\nF3 Cut Menu a F8 F4\nCtrl+M 0x3E00 0x3E01\n";
    EXPECT_EQ(soak::RemovingKeys(script, 0), 0);
    EXPECT_EQ(soak::RemovingKeys(script, 2), 1);
    // The first seven keys are Down F4 Up Del F3 Cut Menu. Two are plain cursor moves and the
    // other five count.
    EXPECT_EQ(soak::RemovingKeys(script, 7), 5);
    // A number beyond the script's 13 keys counts the whole script and is no error.
    EXPECT_EQ(soak::RemovingKeys(script, 100), 8);
}

// Gives a test a fresh directory with the drive in c and a folder named outside beside it. before_
// and outside_ hold the state that Judge compares with the present one, so a test that judges
// several changes must renew them itself.
class JudgeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the new name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/soak_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        soak::LayOut(dir_, {"/bin/true", "/bin/true", "/bin/true"});
        // The snapshots come after LayOut, or the files it lays out would look like files the run
        // made.
        before_ = soak::Take(C(""));
        outside_ = soak::Take(dir_ + "/outside");
    }
    void TearDown() override {
        chmod(C("work/ro.txt").c_str(), 0644);
        fs::remove_all(dir_);
    }
    std::string C(const std::string& path) const { return dir_ + "/c/" + path; }
    void Write(const std::string& path, const std::string& bytes) const {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Takes new snapshots at the time of the call, so the change must be complete by then.
    // removing is the number of removing keys the judge is to assume were taken.
    std::vector<std::string> Judge(int removing) const {
        return soak::JudgeFiles(before_, soak::Take(C("")), outside_, soak::Take(dir_ + "/outside"),
                                removing);
    }
    std::string dir_;
    soak::Snapshot before_, outside_;
};

// The changes pile up in one directory: a case starts from what the one before it left. Their
// order matters, because kestrel is gone once it has been renamed to aa.
TEST_F(JudgeTest, WhatTheLauncherMayDoIsNoFinding) {
    const struct {
        const char* what;
        std::function<void()> change;
        int removing;
    } cases[] = {
        {"nothing", [] {}, 0},
        {"a saved menu",
         [&] {
             // The literals are split because a hex escape takes in the hex digits that follow it:
             // joined up, \x01 and 0 would be read as the single escape \x010.
             Write(C("kestrel/menu.dat"), "Title\x01"
                                          "0\r\nP\x01\x01T\x01"
                                          "0\x01"
                                          "0\r\n");
         },
         0},
        {"a menu saved under a new name",
         [&] {
             // A title line without entries is still a whole menu, and the new file name is no
             // finding either.
             Write(C("kestrel/other.dat"), "no title\x01"
                                           "0\r\n");
         },
         0},
        {"an emptied extension table", [&] { Write(C("kestrel/kst_ext.dat"), ""); }, 0},
        {"a launch batch file",
         [&] { Write(C("kestrel/ksex1.bat"), "@echo off\r\ncls\r\nNOTE.COM\r\n"); }, 0},
        {"a deleted file", [&] { fs::remove(C("work/a.txt")); }, 1},
        {"a renamed folder", [&] { fs::rename(C("work/sub"), C("work/renamed")); }, 1},
        {"new attributes", [&] { chmod(C("work/b.txt").c_str(), 0444); }, 1},
        {"a folder renamed after a save in it",
         [&] {
             // The file's bytes and its path both change between the two snapshots, so neither
             // alone can tie the new file to the old one.
             Write(C("kestrel/menu.dat"), "Saved\x01"
                                          "0\r\n");
             fs::rename(C("kestrel"), C("aa"));
         },
         1},
        {"a folder emptied, then renamed",
         [&] {
             // With its files gone, no content is left to show that w was once menus. The 3 allows
             // for two deletions and one rename.
             fs::remove(C("menus/sub.dat"));
             fs::remove(C("menus/big.dat"));
             fs::rename(C("menus"), C("w"));
         },
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EQ(Judge(c.removing), std::vector<std::string>{});
        // The next case is judged against this state. outside_ stays as it is, since no change
        // here reaches that folder.
        before_ = soak::Take(C(""));
    }
}

// The cases with 9 removing keys have plenty to spare, so their finding must come from the change
// itself. The last two pass 0: the same kinds of change are allowed above with 1.
TEST_F(JudgeTest, WhatNoKeyAsksForIsAFinding) {
    const struct {
        const char* what;
        std::function<void()> change;
        int removing;
    } cases[] = {
        {"a data file written", [&] { Write(C("work/notes.txt"), "lost\r\n"); }, 9},
        {"a file beside the drive written", [&] { Write(dir_ + "/outside/secret.txt", "x"); }, 9},
        {"a file beside the drive made", [&] { Write(dir_ + "/outside/new.txt", "x"); }, 9},
        {"a scratch file left",
         [&] {
             Write(C("kestrel/menu.$$$"), "Main\x01"
                                          "0\r\n");
         },
         9},
        {"a folder made", [&] { fs::create_directory(C("work/newdir")); }, 9},
        {"a menu with a broken line",
         [&] {
             Write(C("kestrel/menu.dat"), "T\x01"
                                          "0\r\nA\x01"
                                          "B\r\n");
         },
         9},
        {"a batch file cut short", [&] { Write(C("kestrel/ksexe.bat"), "@echo off\r\ncl"); }, 9},
        {"a file deleted without a key", [&] { fs::remove(C("work/b.txt")); }, 0},
        {"attributes changed without a key", [&] { chmod(C("work/ro.txt").c_str(), 0644); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // These changes must not leak into the next case, so the directory is replaced before each
        // one, the first included. The changes build their paths when called and so reach the new
        // directory.
        TearDown();
        SetUp();
        c.change();
        EXPECT_EQ(Judge(c.removing).size(), 1u);
    }
}

// The launcher's own error text is no sign of a crash. Of a longer output, the line with the sign
// comes back and its neighbours do not.
TEST(JudgeOutputTest, SignsOfACrashOrALeak) {
    EXPECT_TRUE(soak::JudgeOutput("C:\\>ksexe.bat\r\nBuilt-in applications: Filer\n").empty());
    EXPECT_TRUE(soak::JudgeOutput("Fatal error: Error creating batch file\n").empty());
    for (const char* sign : {"==1==ERROR: AddressSanitizer: heap-buffer-overflow",
                             "==1==ERROR: LeakSanitizer: detected memory leaks",
                             "app/display.cpp:9:5: runtime error: signed integer overflow",
                             "kestrel: app/items.cpp:3: f: Assertion `x' failed.",
                             "terminate called after throwing an instance of 'std::bad_alloc'"}) {
        SCOPED_TRACE(sign);
        EXPECT_EQ(soak::JudgeOutput(std::string("out\n") + sign + "\nmore\n"),
                  std::vector<std::string>{sign});
    }
}

// The soak itself, run again for the numbers of its past findings.
int Soak(const std::string& args) {
    // SOAK is joined to the literal after it, so the build must define it as a quoted string.
    // Standard error is not redirected.
    const std::string command = SOAK " " + args + " >/dev/null";
    const int status = std::system(command.c_str());
    // Without a normal exit there is no exit code to read, and -1 cannot pass for the 0 that the
    // tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SoakTest, ShortSoakRunsClean) {
    EXPECT_EQ(Soak("--from 1000 --keys 400 --jobs 2"), 0);
}

// Folders renamed by their Properties once looked like folders the launcher
// made.
TEST(SoakTest, RunsThatOnceFoundSomethingRunClean) {
    // Each number gets a process of its own, so the trace names the run that failed.
    for (const char* run : {"100436", "100621"}) {
        SCOPED_TRACE(run);
        EXPECT_EQ(Soak(std::string("--run ") + run), 0);
    }
}

} // namespace
