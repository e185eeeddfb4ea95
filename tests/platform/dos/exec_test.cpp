#include "drive_fixture.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class ExecTest : public DriveTest {
  protected:
    void SetUp() override {
        DriveTest::SetUp();
        setenv("PALMTOP_MACHINE", "/run/palmtop/machine.img", 1);
        // The test's own scripts on drive C and its probe may run as host
        // programs.
        setenv("PALMTOP_HOST_PROGRAMS", Folders().c_str(), 1);
    }
    void TearDown() override {
        unsetenv("PALMTOP_MACHINE");
        unsetenv("PALMTOP_HOST_PROGRAMS");
        DriveTest::TearDown();
    }
    std::vector<std::string> OutputLines() const {
        std::vector<std::string> lines;
        std::ifstream in(base_ + "/out.txt");
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    std::string Var(const std::string& name, const std::string& value) const {
        return name + "=" + value;
    }
    std::string Folders() const { return Host("") + "\n" + DOS_PROBE_DIR; }
};

TEST_F(ExecTest, InstalledProgramGetsDosPathTailEnvironmentAndFolder) {
    // An installed program sits on the drive as a link leading out of it.
    MakeFolder("Kestrel");
    MakeFolder("Docs/Sub");
    std::filesystem::create_symlink(DOS_PROBE, Host("Kestrel/kestrel.exe"));
    std::strcpy(image_->dos.cwd[kC], "\\DOCS\\SUB");

    std::string out = Var("PROBE_OUT", base_ + "/out.txt");
    const char* env[] = {"PATH=C:\\BIN",         out.c_str(),
                         "PROBE_STATUS=3",       "PALMTOP_MACHINE=/elsewhere",
                         "LD_PRELOAD=./EVIL.SO", nullptr};
    // The host's own variables of this process reach no program but those
    // of the run's table.
    setenv("LD_LIBRARY_PATH", base_.c_str(), 1);
    int errorlevel = -1;
    ASSERT_EQ(dos::Exec("\\kestrel\\KESTREL.EXE", "  menu.dat\t4  1 ", env, &errorlevel), dos::kOk);
    unsetenv("LD_LIBRARY_PATH");
    EXPECT_EQ(errorlevel, 3);
    // The DOS variables under their prefix only, where no loader or C
    // library looks; a DOS variable of a host variable's name is just that.
    EXPECT_EQ(OutputLines(),
              (std::vector<std::string>{
                  "C:\\KESTREL\\KESTREL.EXE",
                  "menu.dat",
                  "4",
                  "1",
                  "cwd=" + Host("Docs/Sub"),
                  "machine=/run/palmtop/machine.img", // this program's machine
                  "env PALMTOP_MACHINE=/run/palmtop/machine.img",
                  "env PALMTOP_HOST_PROGRAMS=" + Host(""), // two folders, one a line
                  DOS_PROBE_DIR,
                  "env PALMTOP_MEMORY_BASE=00C0", // all the memory DOS leaves to programs
                  "env PALMTOP_DOS_PATH=C:\\BIN",
                  "env PALMTOP_DOS_" + out,
                  "env PALMTOP_DOS_PROBE_STATUS=3",
                  "env PALMTOP_DOS_PALMTOP_MACHINE=/elsewhere",
                  "env PALMTOP_DOS_LD_PRELOAD=./EVIL.SO",
              }));
}

TEST_F(ExecTest, ScriptSeesTailEnvironmentAndFolderAndGivesItsStatus) {
    MakeFolder("work");
    MakeFile(
        "bin/show.com",
        "#!/bin/sh\n"
        "{ printf '%s\\n' \"$0\" \"$@\"; pwd; echo \"$PALMTOP_DOS_GREETING\" \"$PALMTOP_MACHINE\";"
        "} > \"$PALMTOP_DOS_OUT\"\n"
        "exit 42\n");
    chmod(Host("bin/show.com").c_str(), 0755);
    ASSERT_EQ(dos::ChangeDir("\\WORK"), dos::kOk);

    std::string out = Var("OUT", base_ + "/out.txt");
    const char* env[] = {out.c_str(), "GREETING=hello", nullptr};
    int errorlevel = -1;
    ASSERT_EQ(dos::Exec("C:\\BIN\\SHOW.COM", "a b", env, &errorlevel), dos::kOk);
    EXPECT_EQ(errorlevel, 42);
    // A script's $0 is its host file (the kernel passes that to the
    // interpreter); the rest is as for any program.
    EXPECT_EQ(OutputLines(), (std::vector<std::string>{Host("bin/show.com"), "a", "b", Host("work"),
                                                       "hello /run/palmtop/machine.img"}));
}

// Host code runs where it is the palmtop's own (reached through a link) or
// in a folder the user named; a file written through DOS never runs on the
// host, wherever it is.
TEST_F(ExecTest, HostProgramsRunOnlyWhereThePalmtopMayStartThem) {
    constexpr int kSparkOnAPc = 255; // the machine image named is not there
    const std::string outside = base_ + "/outside";
    std::filesystem::create_directories(outside);
    std::ofstream(outside + "/tool") << "#!/bin/sh\nexit 7\n";
    chmod((outside + "/tool").c_str(), 0755);
    std::filesystem::create_symlink(outside + "/tool", Host("tool.com"));
    std::filesystem::create_symlink(SPARK, Host("own.com"));
    MakeFile("mine.com", "#!/bin/sh\nexit 5\n");
    chmod(Host("mine.com").c_str(), 0755);
    MakeFile("written.com", "#!/bin/sh\nexit 6\n");
    chmod(Host("written.com").c_str(), 0755);
    int handle;
    ASSERT_EQ(dos::Open("WRITTEN.COM", dos::kReadWrite, &handle), dos::kOk);
    ASSERT_EQ(dos::Close(handle), dos::kOk);

    struct Case {
        const char* folders; // PALMTOP_HOST_PROGRAMS, null for none
        const char* program;
        dos::Error error;
        int errorlevel;
    };
    const std::string drive = Host(""), both = outside + "\n" + Host("");
    const Case cases[] = {
        {nullptr, "OWN.COM", dos::kOk, kSparkOnAPc},
        {nullptr, "MINE.COM", dos::kAccessDenied, -1},
        {nullptr, "TOOL.COM", dos::kFileNotFound, -1}, // a link out is no file for DOS
        {drive.c_str(), "MINE.COM", dos::kOk, 5},
        {drive.c_str(), "TOOL.COM", dos::kFileNotFound, -1},
        {drive.c_str(), "WRITTEN.COM", dos::kAccessDenied, -1},
        {outside.c_str(), "MINE.COM", dos::kAccessDenied, -1},
        {both.c_str(), "TOOL.COM", dos::kOk, 7},
        {both.c_str(), "WRITTEN.COM", dos::kAccessDenied, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folders ? c.folders : "(none)") + " " + c.program);
        if (c.folders)
            setenv("PALMTOP_HOST_PROGRAMS", c.folders, 1);
        else
            unsetenv("PALMTOP_HOST_PROGRAMS");
        int errorlevel = -1;
        EXPECT_EQ(dos::Exec(c.program, "", nullptr, &errorlevel), c.error);
        EXPECT_EQ(errorlevel, c.errorlevel);
    }
    struct stat st;
    ASSERT_EQ(stat(Host("written.com").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// A program found by the search and then started is checked once, but a
// link swapped in between (by another program of the run) is followed only
// where a link found at the start may lead: never to a program outside the
// folders allowed, not even to another name of the one found.
TEST_F(ExecTest, ALinkSwappedAfterTheSearchIsCheckedAgainAtTheStart) {
    const std::string allowed = base_ + "/allowed", other = base_ + "/other";
    std::filesystem::create_directories(allowed);
    std::filesystem::create_directories(other);
    std::ofstream(allowed + "/tool") << "#!/bin/sh\nexit 7\n";
    chmod((allowed + "/tool").c_str(), 0755);
    std::ofstream(other + "/tool") << "#!/bin/sh\nexit 8\n";
    chmod((other + "/tool").c_str(), 0755);
    setenv("PALMTOP_HOST_PROGRAMS", allowed.c_str(), 1);
    struct Case {
        const char* swapped_to; // after the search; null: left as found
        dos::Error error;
        int errorlevel;
    };
    const std::string twin = other + "/twin", stranger = other + "/tool";
    const Case cases[] = {
        {nullptr, dos::kOk, 7},
        {stranger.c_str(), dos::kFileNotFound, -1},
        {twin.c_str(), dos::kFileNotFound, -1}, // the same file by a name outside
        {nullptr, dos::kOk, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.swapped_to ? c.swapped_to : "(not swapped)");
        std::filesystem::remove(Host("go.com"));
        std::filesystem::remove(twin);
        std::filesystem::create_symlink(allowed + "/tool", Host("go.com"));
        std::string found;
        ASSERT_EQ(dos::FindProgram("GO", "", "C:\\", &found), dos::ProgramKind::kProgram);
        if (c.swapped_to) {
            if (c.swapped_to == twin) std::filesystem::create_hard_link(allowed + "/tool", twin);
            std::filesystem::create_symlink(c.swapped_to, Host("next.com"));
            std::filesystem::rename(Host("next.com"), Host("go.com"));
        }
        int errorlevel = -1;
        EXPECT_EQ(dos::Exec(found.c_str(), "", nullptr, &errorlevel), c.error);
        EXPECT_EQ(errorlevel, c.errorlevel);
    }
}

TEST_F(ExecTest, ProgramStartsWithNoSignalIgnoredOrBlocked) {
    MakeFile("sigs.com",
             "#!/bin/sh\nexec grep -E '^Sig(Ign|Blk)' /proc/self/status > \"$PALMTOP_DOS_OUT\"\n");
    chmod(Host("sigs.com").c_str(), 0755);
    auto ignored_pipe = std::signal(SIGPIPE, SIG_IGN);
    auto ignored_int = std::signal(SIGINT, SIG_IGN);
    // A real-time one too, as some callers leave them ignored (make does).
    auto ignored_rt = std::signal(SIGRTMIN + 1, SIG_IGN);
    sigset_t term, saved;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_BLOCK, &term, &saved);
    std::string out = Var("OUT", base_ + "/out.txt");
    const char* env[] = {out.c_str(), nullptr};
    int errorlevel = -1;
    const dos::Error e = dos::Exec("SIGS.COM", "", env, &errorlevel);
    sigprocmask(SIG_SETMASK, &saved, nullptr);
    std::signal(SIGRTMIN + 1, ignored_rt);
    std::signal(SIGINT, ignored_int);
    std::signal(SIGPIPE, ignored_pipe);
    ASSERT_EQ(e, dos::kOk);
    EXPECT_EQ(OutputLines(),
              (std::vector<std::string>{"SigBlk:\t0000000000000000", "SigIgn:\t0000000000000000"}));
}

TEST_F(ExecTest, WhatIsNoHostProgramFailsCleanly) {
    MakeFile("notes.txt", "no program\r\n");
    chmod(Host("notes.txt").c_str(), 0755);
    MakeFile("plain.com", "#!/bin/sh\nexit 0\n"); // not marked executable
    MakeFile("broken.com", "#!/no/such/interpreter\n");
    chmod(Host("broken.com").c_str(), 0755);
    MakeFolder("dir.exe");
    struct Case {
        const char* program;
        dos::Error error;
    };
    const Case cases[] = {
        {"NOTES.TXT", dos::kInvalidFormat}, {"PLAIN.COM", dos::kAccessDenied},
        {"BROKEN.COM", dos::kFileNotFound}, {"DIR.EXE", dos::kAccessDenied},
        {"NONE.EXE", dos::kFileNotFound},   {"\\NO\\NONE.EXE", dos::kPathNotFound},
        {"Q:\\X.EXE", dos::kInvalidDrive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        int errorlevel = -1;
        EXPECT_EQ(dos::Exec(c.program, "", nullptr, &errorlevel), c.error);
        EXPECT_EQ(errorlevel, -1);
    }
    EXPECT_STREQ(dos::ErrorText(dos::kInvalidFormat), "Invalid format");
}

TEST_F(ExecTest, ProgramWaitingForeverCanBeEnded) {
    std::filesystem::create_symlink(DOS_PROBE, Host("wait.exe"));
    const char* env[] = {"PROBE_HANG=1", nullptr};
    int pid = 0;
    ASSERT_EQ(dos::Spawn("WAIT.EXE", "", env, &pid), dos::kOk);
    EXPECT_EQ(getpgid(pid), pid); // a process group of its own
    ASSERT_EQ(dos::End(pid), dos::kOk);
    int errorlevel = -1;
    ASSERT_EQ(dos::Wait(pid, &errorlevel), dos::kOk);
    EXPECT_EQ(errorlevel, 128 + SIGKILL);
    EXPECT_EQ(dos::Wait(pid, &errorlevel), dos::kInvalidHandle);
    EXPECT_EQ(dos::End(1), dos::kInvalidHandle);
    EXPECT_EQ(dos::End(0), dos::kInvalidHandle);
}

} // namespace
