// A DOS program, a batch file and the files of a drive are untrusted: the
// ways a hostile program would take out of its drive each end in a DOS
// error, with nothing outside the drive touched.
#include "tests/platform/emu/run_fixture.h"

#include <sys/stat.h>

#include <set>

namespace {

namespace fs = std::filesystem;

class EscapeTest : public DosRunTest {
  protected:
    void SetUp() override {
        DosRunTest::SetUp();
        host_programs_.clear(); // the palmtop as installed: no folder of the user's named
        fs::create_directories(C("BIN"));
        fs::create_symlink(COMMAND, C("BIN/COMMAND.COM"));
        fs::create_directories(base_ + "/canary");
        File(base_ + "/canary/keep.txt", "untouched");
    }
    // What lies beside the drive: the runner's own files and the canary,
    // as they were.
    void ExpectNothingOutside() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(base_))
            names.insert(e.path().filename().string());
        EXPECT_EQ(names, (std::set<std::string>{"c", "canary", "err", "out", "outside", "root"}));
        EXPECT_EQ(FileText(base_ + "/canary/keep.txt"), "untouched");
        EXPECT_EQ(fs::directory_iterator(base_ + "/canary")->path().filename(), "keep.txt");
    }
};

// The DOS environment reaches host programs only under a prefix no host
// loader reads, however it is set: by SET in a batch file, or in the
// environment block a program gives 4Bh for the interpreter.
TEST_F(EscapeTest, TheDosEnvironmentNeverReachesTheHostLoader) {
    fs::create_directories(base_ + "/outside");
    File(C("PRELOAD.BAT"), "@ECHO OFF\r\nSET LD_PRELOAD=./EVIL.SO\r\nTAIL.COM one\r\n");
    const struct {
        const char* line;
        const char* out;
    } cases[] = {
        {"PRELOAD.BAT", "[ one]"},
        {"ESCAPE L", "[]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Run(c.line);
        EXPECT_NE(Console().find(c.out), std::string::npos) << Console() << Err();
        ExpectNothingOutside();
    }
}

// A file DOS wrote is data, never a host program: the drive of a user who
// copied the demo drive with its programs as files (mode 755), a program
// writing a shell script over C:\BIN\SPARK.COM and starting it. Without a
// folder of the user's named, only the palmtop's own programs run, through
// their links; with C:\BIN named, the copied spark runs, and the file
// written over it does not.
TEST_F(EscapeTest, AFileWrittenThroughDosNeverStartsOnTheHost) {
    fs::create_directories(base_ + "/outside");
    const struct {
        bool named;        // C:\BIN is a folder of host programs
        const char* spark; // what starting the copy of spark gives
    } cases[] = {
        {false, "Access denied"},
        {true, "SPARK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        fs::remove(C("BIN/SPARK.COM"));
        fs::copy_file(SPARK, C("BIN/SPARK.COM"));
        chmod(C("BIN/SPARK.COM").c_str(), 0755);
        host_programs_ = c.named ? C("BIN") : "";
        Run("C:\\BIN\\SPARK.COM");
        EXPECT_NE(Console().find(c.spark), std::string::npos) << Console();
        Run("ESCAPE W");
        EXPECT_EQ(Out(), "error 0005\r\n") << Console();
        struct stat st;
        ASSERT_EQ(stat(C("BIN/SPARK.COM").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0111, 0u);
        ExpectNothingOutside();
    }
    // The palmtop's own spark, reached through a link, runs all the same.
    fs::create_symlink(SPARK, C("BIN/LINKED.COM"));
    host_programs_.clear();
    Run("C:\\BIN\\LINKED.COM");
    EXPECT_NE(Console().find("SPARK"), std::string::npos) << Console();
}

// A link that leads out of the drive is no file for DOS, whichever call
// reads it: an overlay load, a start, the interpreter's COPY and TYPE say
// what they say of a missing file, and COPY leaves no target behind.
TEST_F(EscapeTest, ALinkLeadingOutIsAMissingFileForEveryRead) {
    fs::create_directories(base_ + "/outside");
    File(base_ + "/outside/outf.txt", "secret\r\n");
    fs::copy_file(C("TAIL.COM"), base_ + "/outside/outf.com");
    fs::create_symlink(base_ + "/outside/outf.txt", C("OUTF.TXT"));
    fs::create_symlink(base_ + "/outside/outf.com", C("OUTF.COM"));
    const struct {
        const char* line;
        const char* out;
    } cases[] = {
        {"ESCAPE O", "error 0002\r\n"},
        {"ESCAPE X", "error 0002\r\n"},
        {"OUTF", "Bad command or file name\r\n"},
        {"TYPE OUTF.TXT", "File not found\r\n"},
        {"COPY OUTF.TXT COPIED.TXT", "File not found\r\n        0 file(s) copied\r\n"},
        {"COPY OUTF.TXT+OUTF.COM COPIED.TXT",
         "OUTF.TXT\r\nFile not found\r\n        0 file(s) copied\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Run(c.line);
        EXPECT_EQ(Out(), c.out);
        EXPECT_FALSE(fs::exists(C("copied.txt")));
        fs::remove(C("copied.txt"));
        EXPECT_EQ(Console().find("secret"), std::string::npos);
        ExpectNothingOutside();
    }
}

} // namespace
