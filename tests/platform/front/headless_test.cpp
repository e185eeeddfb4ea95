// The palmtop runner as a user runs it: the built program, headless, on a
// drive made by each test.
#include "platform/gfx/fonts.h"
#include "platform/machine/image.h"
#include "tests/common/file_text.h"
#include "tests/common/grey_png.h"
#include "tests/common/processes.h"

#include <gtest/gtest.h>
#include <png.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Result {
    std::string out, err;
    int status = -1;
};

// A screenshot read back, one byte per pixel: 1 dark, 0 light.
std::vector<uint8_t> ReadPng(const std::string& path, int* width, int* height) {
    GreyPng png = ReadGreyPng(path);
    for (uint8_t& p : png.grey)
        p = p < 128;
    *width = png.width;
    *height = png.height;
    return std::move(png.grey);
}

class HeadlessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/headless_test.XXXXXX";
        base_ = mkdtemp(pattern);
        fs::create_directories(C("BIN"));
        fs::create_symlink(STUFFKEYS, C("BIN/STUFF.EXE"));
    }
    void TearDown() override { fs::remove_all(base_); }

    std::string C(const std::string& rel) const { return base_ + "/c/" + rel; }
    void File(const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    void Program(const std::string& path, const std::string& body) {
        File(path, "#!/bin/sh\n" + body);
        chmod(path.c_str(), 0755);
    }

    // Runs palmtop with these arguments, on drive C of the test unless told
    // otherwise, with the environment plus `env`.
    Result Palmtop(std::vector<std::string> args, bool own_drive = true,
                   std::vector<std::string> env = {}) {
        std::vector<std::string> argv{PALMTOP};
        if (own_drive) {
            argv.push_back("--root=" + base_ + "/root");
            argv.push_back("--drive");
            argv.push_back("C=" + base_ + "/c");
            argv.push_back("--host-programs=" + base_ + "/c");
            argv.push_back("--host-programs=" + fs::path(STUFFKEYS).parent_path().string());
        }
        argv.insert(argv.end(), args.begin(), args.end());
        std::string out = base_ + "/stdout", err = base_ + "/stderr";
        pid_t pid = fork();
        if (pid == 0) {
            int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int in = open(stdin_.empty() ? "/dev/null" : stdin_.c_str(), O_RDONLY);
            dup2(o, 1);
            dup2(e, 2);
            dup2(in, 0);
            for (std::string& var : env)
                putenv(var.data());
            ExecProgram(PALMTOP, argv);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return {FileText(out), FileText(err),
                WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status)};
    }
    // Starts palmtop on drive C of the test without waiting for it.
    pid_t Start(std::vector<std::string> args) {
        args.insert(args.begin(),
                    {PALMTOP, "--root=" + base_ + "/root", "--drive=C=" + base_ + "/c",
                     "--host-programs=" + base_ + "/c",
                     "--host-programs=" + fs::path(STUFFKEYS).parent_path().string()});
        const pid_t pid = fork();
        if (pid == 0) {
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            ExecProgram(PALMTOP, args);
        }
        return pid;
    }
    // The text of a file a program writes, once it is there (up to 5 s).
    std::string Await(const std::string& path) {
        for (int i = 0; i < 500; ++i) {
            std::string text = FileText(path);
            if (!text.empty() && text.back() == '\n') return text;
            usleep(10'000);
        }
        return "";
    }
    std::string Keys(const std::string& script) {
        std::string path = base_ + "/keys";
        File(path, script);
        return "--keys=" + path;
    }

    std::string base_;
    std::string stdin_;
};

TEST_F(HeadlessTest, HelloRunsWithItsOutputAndErrorlevel) {
    File(C("BIN/HELLO.BAT"), "@echo off\r\n"
                             "echo Hello from %0\r\n"
                             "mkfile greeting.txt\r\n"
                             "if exist greeting.txt type greeting.txt\r\n"
                             "status 5\r\n");
    Program(C("BIN/MKFILE.COM"), "echo 'a file written by a program' > \"$1\"\n");
    Program(C("BIN/STATUS.COM"), "echo 'to stderr' >&2\nexit $1\n");
    Result r = Palmtop({"--headless", "--", "HELLO"});
    // Standard error is the console too, in the order written.
    EXPECT_EQ(r.out, "Hello from HELLO\r\na file written by a program\nto stderr\n\r\nC:\\>");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 5);
    EXPECT_TRUE(fs::exists(C("greeting.txt")));
}

TEST_F(HeadlessTest, ProgramOutputPassesThroughByteForByte) {
    Program(C("BIN/BYTES.COM"), "printf 'a\\r\\nb\\nc\\tz\\377\\001'\nprintf 'e\\r\\n' >&2\n");
    Result r = Palmtop({"--headless", "--", "BYTES"});
    EXPECT_EQ(r.out, "a\r\nb\nc\tz\xff\x01"
                     "e\r\n\r\nC:\\>");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

// More than the pipe holds, so the program waits for the runner between
// reads that fill the runner's buffer and short ones that empty the pipe.
TEST_F(HeadlessTest, OutputBeyondThePipesSizePassesThroughWholeAndInOrder) {
    Program(C("BIN/COUNT.COM"), "i=1\nwhile [ $i -le 20000 ]; do echo $i; i=$((i + 1)); done\n");
    Result r = Palmtop({"--headless", "--", "COUNT"});
    std::string expected;
    for (int i = 1; i <= 20000; ++i)
        expected += std::to_string(i) + "\n";
    EXPECT_EQ(r.out, expected + "\r\nC:\\>");
    EXPECT_EQ(r.status, 0);
}

TEST_F(HeadlessTest, ABatchFileRewrittenWhileItRunsGoesOnFromItsOldOffset) {
    // The next line after "rewrite" starts at byte 20; in the new contents
    // that is the middle of a line, which DOS reads from there.
    File(C("SELF.BAT"), "@echo off\r\nrewrite\r\necho the old third line\r\n");
    Program(C("BIN/REWRITE.COM"),
            "printf '@echo off\\r\\nREM XXXXXecho read from the old offset\\r\\n' > SELF.BAT\n");
    Result r = Palmtop({"--headless", "--", "SELF"});
    EXPECT_EQ(r.out, "read from the old offset\r\n\r\nC:\\>");
    EXPECT_EQ(r.status, 0);
}

// A command that names nothing the interpreter can find ends the run with
// 127 and DOS's message, as the ERRORLEVEL alone would not tell; whatever
// runs after it gives its own status again.
TEST_F(HeadlessTest, ACommandNotFoundEndsTheRunWithStatus127) {
    Program(C("BIN/STATUS.COM"), "exit $1\n");
    File(C("LASTBAD.BAT"), "@echo off\r\nstatus 4\r\nnosuch\r\n");
    File(C("THENOK.BAT"), "@echo off\r\nnosuch\r\nstatus 4\r\n");
    File(C("THENECHO.BAT"), "@echo off\r\nnosuch\r\necho on\r\n");
    const struct {
        const char* line;
        const char* out;
        int status;
    } cases[] = {
        {"NOSUCH.EXE", "Bad command or file name\r\n\r\nC:\\>", 127},
        {"LASTBAD", "Bad command or file name\r\n\r\nC:\\>", 127},
        {"THENOK", "Bad command or file name\r\n\r\nC:\\>", 4},
        {"THENECHO", "Bad command or file name\r\n\r\nC:\\>", 0},
        {"D:", "Invalid drive specification\r\n\r\nC:\\>", 0},
        {"status 9", "\r\nC:\\>", 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Result r = Palmtop({"--headless", "--", c.line});
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, c.status);
    }
}

TEST_F(HeadlessTest, ALaunchWithoutTheLauncherRunsTheStuffedBatchAndEnds) {
    File(C("T.BAT"), "@echo off\r\nSTUFF one\r\nSTUFF two\r\n");
    Result r = Palmtop({"--headless", "--", "STUFF"});
    EXPECT_EQ(r.out, "\r\nC:\\>T.BAT\r\nrun one\nrun two\n\r\nC:\\>");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST_F(HeadlessTest, ProgramsStartTheInterpreterThemselvesThroughComspec) {
    fs::create_symlink(COMMAND, C("COMMAND.COM"));
    Program(C("BIN/STATUS.COM"), "exit $1\n");
    File(C("INNER.BAT"), "@echo off\r\necho inner %1\r\nstatus 3\r\n");
    Result r = Palmtop({"--headless", "--", "COMMAND /C INNER one"});
    EXPECT_EQ(r.out, "inner one\r\n\r\nC:\\>");
    EXPECT_EQ(r.status, 3);
}

TEST_F(HeadlessTest, AutoexecRunsWhenNoCommandLineIsGiven) {
    File(C("AUTOEXEC.BAT"), "@echo off\r\necho %PATH% %PROMPT%\r\n");
    Result r = Palmtop({"--headless"});
    EXPECT_EQ(r.out, "C:\\BIN $P$G\r\n\r\nC:\\>");
    EXPECT_EQ(r.status, 0);
}

TEST_F(HeadlessTest, KeysAreTypedAtThePromptAndIntoPrograms) {
    Result r = Palmtop({"--headless", Keys("\"echo typed\" Enter\n"
                                           "\"stuff keys\" Enter a F1 Alt+X Filer Esc  # ends it\n"
                                           "Backspace\n")});
    EXPECT_EQ(r.out, "C:\\>echo typed\r\ntyped\r\n\r\n"
                     "C:\\>stuff keys\r\n1e61\n3b00\n2d00\na800\n011b\n\r\nC:\\>");
    EXPECT_EQ(r.status, 0);
}

// FOR typed at the prompt with ECHO ON shows each command after the
// prompt before its output, as DOS does; "@" before the command hides it.
TEST_F(HeadlessTest, ForTypedAtThePromptShowsEachCommand) {
    Result r = Palmtop({"--headless", Keys("\"for %v in (a b) do echo %v\" Enter\n"
                                           "\"for %v in (c) do @echo %v\" Enter\n")});
    EXPECT_EQ(r.out, "C:\\>for %v in (a b) do echo %v\r\n"
                     "\r\nC:\\>echo a\r\na\r\n"
                     "\r\nC:\\>echo b\r\nb\r\n\r\n"
                     "C:\\>for %v in (c) do @echo %v\r\nc\r\n\r\nC:\\>");
    EXPECT_EQ(r.status, 0);
}

TEST_F(HeadlessTest, KeysRunningOutWhileAProgramWaitsEndIt) {
    Result r = Palmtop({"--headless", Keys("a"), "--", "STUFF keys"});
    EXPECT_EQ(r.out, "1e61\n");
    EXPECT_EQ(r.status, 124);
    // No key script: the program gets no key at all.
    r = Palmtop({"--headless", "--", "STUFF", "keys"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 124);
    // The interpreter's own PAUSE is a program waiting too.
    File(C("P.BAT"), "@echo off\r\npause\r\necho after\r\n");
    r = Palmtop({"--headless", "--", "P"});
    EXPECT_EQ(r.out, "Press any key to continue . . .");
    EXPECT_EQ(r.status, 124);
    r = Palmtop({"--headless", Keys("Space"), "--", "P"});
    EXPECT_EQ(r.out, "Press any key to continue . . .\r\nafter\r\n\r\nC:\\>");
    EXPECT_EQ(r.status, 0);
}

TEST_F(HeadlessTest, StoppingTheRunnerEndsEveryProgramOfTheRun) {
    Program(C("BIN/SLEEPER.COM"), "echo $$ > \"$1\"\nexec /bin/sleep 30\n");
    std::string pid_file = base_ + "/sleeper.pid";
    pid_t runner = fork();
    if (runner == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execl(PALMTOP, PALMTOP, ("--root=" + base_ + "/root").c_str(), "--drive",
              ("C=" + base_ + "/c").c_str(), ("--host-programs=" + base_ + "/c").c_str(),
              "--headless", "--", "SLEEPER", pid_file.c_str(), nullptr);
        _exit(127);
    }
    for (int i = 0; i < 5000 && FileText(pid_file).empty(); ++i)
        usleep(1000);
    ASSERT_FALSE(FileText(pid_file).empty());
    pid_t sleeper = std::stoi(FileText(pid_file));
    kill(runner, SIGTERM);
    int status = 0;
    waitpid(runner, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    // Ended: gone, or dead and waiting for whoever inherited it to reap it.
    auto gone = [](pid_t pid) {
        std::string stat = FileText("/proc/" + std::to_string(pid) + "/stat");
        return stat.empty() || stat.substr(stat.rfind(')') + 2, 1) == "Z";
    };
    for (int i = 0; i < 100 && !gone(sleeper); ++i)
        usleep(10000);
    EXPECT_TRUE(gone(sleeper));
}

TEST_F(HeadlessTest, WhatAProgramLeftRunningEndsWithTheRun) {
    // The program ends at once and leaves a process behind; the run ends by
    // itself at the prompt.
    Program(C("BIN/LEAVER.COM"), "/bin/sleep 30 &\necho $! > \"$1\"\n");
    std::string pid_file = base_ + "/left.pid";
    Result r = Palmtop({"--headless", "--", "LEAVER", pid_file});
    EXPECT_EQ(r.status, 0);
    ASSERT_FALSE(FileText(pid_file).empty());
    pid_t left = std::stoi(FileText(pid_file));
    std::string stat = FileText("/proc/" + std::to_string(left) + "/stat");
    EXPECT_TRUE(stat.empty() || stat.substr(stat.rfind(')') + 2, 1) == "Z") << stat;
}

// The runner reaps all it started before it ends: made the subreaper of
// its runs, the test would inherit whatever a run left, alive or not.
TEST_F(HeadlessTest, ARunEndsWithEveryProcessOfItEndedAndReaped) {
    Program(C("BIN/WAITER.COM"),
            "/bin/sleep 30 &\necho $! > \"$1\"\nexec " + std::string(STUFFKEYS) + " keys\n");
    Program(C("BIN/LEAVER.COM"), "/bin/sleep 30 &\necho $! > \"$1\"\n");
    const struct {
        const char* program;
        int status;
    } cases[] = {{"WAITER", 124}, {"LEAVER", 0}};
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        const std::string pid_file = base_ + "/" + c.program + ".pid";
        Result r = Palmtop({"--headless", "--", c.program, pid_file});
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_FALSE(FileText(pid_file).empty());
        errno = 0;
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    while (waitpid(-1, nullptr, WNOHANG) > 0)
        continue;
}

TEST_F(HeadlessTest, KeysComeFromStandardInputWithADash) {
    stdin_ = base_ + "/stdin";
    File(stdin_, "\"ver\" Enter");
    Result r = Palmtop({"--headless", "--keys", "-"});
    EXPECT_EQ(r.out, "C:\\>ver\r\n\r\nMS-DOS Version 5.00\r\n\r\nC:\\>");
}

TEST_F(HeadlessTest, TheFixedClockMovesOnOneSecondPerKey) {
    Result r = Palmtop({"--headless", "--clock", "2026-01-02T03:04:05", Keys("Enter x"), "--",
                        "PROMPT", "$D", "$T$G"});
    EXPECT_EQ(r.out, "\r\nFri 01-02-2026  3:04:05.00>\r\n"
                     "Fri 01-02-2026  3:04:06.00>x");
    EXPECT_EQ(r.status, 0);
}

TEST_F(HeadlessTest, ABadKeyScriptStopsTheRunBeforeAnythingRuns) {
    std::string keys = Keys("Enter\n# a comment\nF1 Entr\n");
    Result r = Palmtop({"--headless", keys, "--", "MD MADE"});
    EXPECT_EQ(r.err, "palmtop: " + base_ + "/keys:3: bad token 'Entr'\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(fs::exists(base_ + "/root"));
    EXPECT_FALSE(fs::exists(C("made")));
}

TEST_F(HeadlessTest, BadCommandLinesGiveOneLineAndStatusTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--headless", "--bogus"}, "palmtop: unknown option '--bogus' (see --help)\n"},
        {{"--headless", "HELLO"},
         "palmtop: unexpected argument 'HELLO' (a DOS command line goes after --)\n"},
        {{"--headless", "--model", "300"}, "palmtop: bad --model '300' (200, 100, 95 or none)\n"},
        {{"--headless", "--model"}, "palmtop: --model needs a value (see --help)\n"},
        {{"--headless", "--clock=2026-02-30T00:00:00"},
         "palmtop: bad --clock '2026-02-30T00:00:00' (YYYY-MM-DDTHH:MM:SS, 1980 to 2107)\n"},
        {{"--headless", "--clock=1979-12-31T23:59:59"},
         "palmtop: bad --clock '1979-12-31T23:59:59' (YYYY-MM-DDTHH:MM:SS, 1980 to 2107)\n"},
        {{"--headless", "--clock=2026-01-02 03:04:05"},
         "palmtop: bad --clock '2026-01-02 03:04:05' (YYYY-MM-DDTHH:MM:SS, 1980 to 2107)\n"},
        {{"--headless", "--drive", "CC=/tmp"},
         "palmtop: bad --drive 'CC=/tmp' (a letter, =, a folder: C=DIR)\n"},
        {{"--headless", "--keys", "/nonexistent/keys"},
         "palmtop: /nonexistent/keys: No such file or directory\n"},
        {{"--headless", "--timeout=0"}, "palmtop: bad --timeout '0' (seconds, 1 or more)\n"},
        {{"--headless", "--timeout", "1.5"}, "palmtop: bad --timeout '1.5' (seconds, 1 or more)\n"},
        {{"--headless", "--scale=17"}, "palmtop: bad --scale '17' (1 to 16)\n"},
        {{"--headless", "--cpu-speed=0"}, "palmtop: bad --cpu-speed '0' (1 to 1000)\n"},
        {{"--headless", "--cpu-speed", "1001"}, "palmtop: bad --cpu-speed '1001' (1 to 1000)\n"},
        {{"--headless", "--shot-look=sepia"}, "palmtop: bad --shot-look 'sepia' (bw or lcd)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.back());
        Result r = Palmtop(c.args);
        EXPECT_EQ(r.err, c.error);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, 2);
    }
    Result r = Palmtop({"--headless", "--drive", "D=" + base_ + "/nothing"});
    EXPECT_EQ(r.err, "palmtop: " + base_ + "/nothing: not a folder\n");
    EXPECT_EQ(r.status, 2);
    // Without --headless the run needs a display.
    r = Palmtop({}, true, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    EXPECT_EQ(r.err, "palmtop: no display available (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                     "run with --headless\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 2);
}

// A run that never reads a key would run on for ever: --timeout ends it.
TEST_F(HeadlessTest, TheTimeOutEndsARunThatGoesOnForEver) {
    Program(C("BIN/FOREVER.COM"), "while :; do /bin/sleep 1; done\n");
    Result r = Palmtop({"--headless", "--timeout=1", "--", "FOREVER"});
    EXPECT_EQ(r.status, 124);
    EXPECT_EQ(r.err, "palmtop: the run was ended at its time-out of 1 s\n");
    // A run that ends in time is not touched by it.
    r = Palmtop({"--headless", "--timeout=30", "--", "STUFF", "word"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("run word\n", 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
}

// Every process the run started ends with it, those a program left behind
// on purpose too: 200 forked away from their parent as fast as the shell
// goes, then the program waits.
TEST_F(HeadlessTest, TheTimeOutEndsEveryProcessOfTheRun) {
    Program(C("BIN/SCATTER.COM"),
            "i=0; while [ $i -lt 200 ]; do (/bin/sleep 60 &); i=$((i+1)); done; /bin/sleep 60\n");
    Result r = Palmtop({"--headless", "--timeout=2", "--", "SCATTER"});
    EXPECT_EQ(r.status, 124);
    EXPECT_EQ(ProcessesWorkingIn(C("")), 0) << "processes of the run still running";
}

TEST_F(HeadlessTest, HelpAndVersionAnswerOnStandardOutput) {
    Result r = Palmtop({"--help"}, false);
    EXPECT_EQ(r.out.rfind("Usage: palmtop [--root DIR]", 0), 0u) << r.out;
    EXPECT_EQ(r.status, 0);
    r = Palmtop({"--version"}, false);
    EXPECT_EQ(r.out, "palmtop 0.1\n");
    EXPECT_EQ(r.status, 0);
    // The window's program answers this one, from the palmtop's own folder.
    r = Palmtop({"--keys-help"}, false);
    EXPECT_EQ(r.out.rfind("The palmtop window's keyboard\n", 0), 0u) << r.out << r.err;
    EXPECT_EQ(r.status, 0);
}

TEST_F(HeadlessTest, TheRootFolderHoldsTheImageAndDriveC) {
    std::string xdg = "XDG_DATA_HOME=" + base_ + "/xdg";
    Result r = Palmtop({"--headless", "--", "MD", "MINE"}, false, {xdg});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(base_ + "/xdg/palmtop/machine.img"));
    EXPECT_TRUE(fs::is_directory(base_ + "/xdg/palmtop/C/mine"));
    // The next run finds both again.
    r = Palmtop({"--headless", "--", "RD", "MINE"}, false, {xdg});
    EXPECT_EQ(r.out, "\r\nC:\\>");
    EXPECT_FALSE(fs::exists(base_ + "/xdg/palmtop/C/mine"));
}

TEST_F(HeadlessTest, OneImageRunsOnePalmtopAtATime) {
    ASSERT_EQ(Palmtop({"--headless"}).status, 0);
    int fd = open((base_ + "/root/machine.img").c_str(), O_RDONLY);
    ASSERT_EQ(flock(fd, LOCK_EX), 0); // as a run in progress holds it
    Result r = Palmtop({"--headless", "--", "VER"});
    EXPECT_EQ(r.err, "palmtop: " + base_ + "/root/machine.img: in use by another run of palmtop\n");
    EXPECT_EQ(r.status, 2);
    close(fd);
}

TEST_F(HeadlessTest, ARunRefusedAnImageInUseLeavesThatImageAsItIs) {
    ASSERT_EQ(Palmtop({"--headless"}).status, 0);
    const int fd = open((base_ + "/root/machine.img").c_str(), O_RDWR);
    ASSERT_EQ(flock(fd, LOCK_EX), 0); // as a run in progress holds it
    // A DOS program of that run may put any byte into its BIOS data area,
    // also one a start of the palmtop would take for a broken image.
    const off_t video_mode = static_cast<off_t>(offsetof(machine::Image, low) +
                                                machine::kBiosSeg * 16 + machine::bda::kVideoMode);
    const uint8_t odd = 0x7f;
    ASSERT_EQ(pwrite(fd, &odd, 1, video_mode), 1);
    Result r = Palmtop({"--headless", "--", "VER"});
    EXPECT_EQ(r.err, "palmtop: " + base_ + "/root/machine.img: in use by another run of palmtop\n");
    EXPECT_EQ(r.status, 2);
    uint8_t now = 0;
    ASSERT_EQ(pread(fd, &now, 1, video_mode), 1);
    EXPECT_EQ(now, odd);
    close(fd);
}

// Whether a process runs (a zombie has ended).
bool Runs(pid_t pid) {
    const std::string stat = FileText("/proc/" + std::to_string(pid) + "/stat");
    const size_t paren = stat.rfind(')');
    return paren != std::string::npos && stat.size() > paren + 2 && stat[paren + 2] != 'Z';
}

TEST_F(HeadlessTest, WhenTheRunnerDiesEveryProcessOfItsPalmtopEnds) {
    Program(C("BIN/LONG.COM"), "echo $$ > \"$1\"\nexec /bin/sleep 30\n");
    const pid_t runner = Start({"--headless", "--", "LONG", base_ + "/pid"});
    const std::string text = Await(base_ + "/pid");
    ASSERT_FALSE(text.empty()) << "the program never started";
    const pid_t program = std::stoi(text);
    ASSERT_TRUE(Runs(program));
    kill(runner, SIGKILL);
    waitpid(runner, nullptr, 0);
    for (int i = 0; i < 100 && Runs(program); ++i)
        usleep(10'000);
    EXPECT_FALSE(Runs(program)) << "still running a second after the runner died";
    // The root is free again.
    Result r = Palmtop({"--headless", "--", "VER"});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    if (Runs(program)) kill(program, SIGKILL);
}

TEST_F(HeadlessTest, ARunHoldsItsDriveCAsItHoldsItsImage) {
    Program(C("BIN/LONG.COM"), "echo $$ > \"$1\"\nexec /bin/sleep 30\n");
    fs::create_directories(C("SUB"));
    fs::create_directories(base_ + "/shared");
    fs::create_directories(base_ + "/other");
    const pid_t runner =
        Start({"--drive=D=" + base_ + "/shared", "--headless", "--", "LONG", base_ + "/pid"});
    ASSERT_FALSE(Await(base_ + "/pid").empty()) << "the first run never started its program";
    const std::string first_c = " drive C: of another run of palmtop (" + base_ + "/c)";
    const struct {
        std::string c, d;
        std::string refusal; // "" where the run goes ahead
    } cases[] = {
        {C(""), "", "drive C: (" + base_ + "/c) is" + first_c},
        {C("SUB"), "", "drive C: (" + C("SUB") + ") lies inside" + first_c},
        {base_ + "/other", C("SUB"), "drive D: (" + C("SUB") + ") lies inside" + first_c},
        {base_ + "/other", base_ + "/shared", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.c + " " + c.d);
        std::vector<std::string> args{"--root=" + base_ + "/root2", "--drive=C=" + c.c};
        if (!c.d.empty()) args.push_back("--drive=D=" + c.d);
        args.insert(args.end(), {"--headless", "--", "VER"});
        Result r = Palmtop(args, false);
        EXPECT_EQ(r.err, c.refusal.empty() ? "" : "palmtop: " + c.refusal + "\n");
        EXPECT_EQ(r.status, c.refusal.empty() ? 0 : 2);
    }
    // A run the list does not show (its entry gone, as under a /tmp of
    // another mount namespace) still holds its drive C.
    const std::string entry = "run-" + std::to_string(runner) + "-";
    for (const auto& e : fs::directory_iterator("/tmp/palmtop-runs-" + std::to_string(getuid())))
        if (e.path().filename().string().starts_with(entry)) fs::remove(e.path());
    fs::create_directories(base_ + "/elsewhere");
    Result r =
        Palmtop({"--root=" + base_ + "/root2", "--drive=C=" + C("SUB"), "--headless", "--", "VER"},
                false, {"XDG_RUNTIME_DIR=" + base_ + "/elsewhere"});
    EXPECT_EQ(r.err, "palmtop: " + C("SUB") + ": in use by another run of palmtop\n");
    EXPECT_EQ(r.status, 2);
    kill(runner, SIGKILL);
    waitpid(runner, nullptr, 0);
}

// A DOS program reaches every file of its drives: no drive may hold the
// palmtop's own root folder (its machine image), nor lie inside or above
// another running palmtop's root or drive C, nor may this run's root or
// drive C lie in or above another run's drive.
TEST_F(HeadlessTest, NoDriveReachesTheRootOrTheFoldersOfAnotherRun) {
    const std::string runs = "XDG_RUNTIME_DIR=" + base_ + "/runs"; // this test's own list
    fs::create_directories(base_ + "/runs");
    chmod((base_ + "/runs").c_str(), 0700);
    fs::create_directories(base_ + "/home/root/C");
    const struct {
        std::string root, drive;
        std::string refusal; // "" where the run goes ahead
    } alone[] = {
        {base_ + "/home/root", "D=" + base_ + "/home",
         "drive D: (" + base_ + "/home) holds the root folder of this palmtop (" + base_ +
             "/home/root)"},
        {base_ + "/home/root", "E=" + base_ + "/home/root",
         "drive E: (" + base_ + "/home/root) is the root folder of this palmtop (" + base_ +
             "/home/root)"},
        {base_ + "/home/root", "D=" + base_ + "/home/root/C", ""},
    };
    for (const auto& c : alone) {
        SCOPED_TRACE(c.drive);
        Result r = Palmtop({"--root=" + c.root, "--drive=C=" + base_ + "/c", "--drive=" + c.drive,
                            "--headless", "--", "VER"},
                           false, {runs});
        EXPECT_EQ(r.err, c.refusal.empty() ? "" : "palmtop: " + c.refusal + "\n");
        EXPECT_EQ(r.status, c.refusal.empty() ? 0 : 2);
    }

    // A run in progress in ONE, with a drive shared with others.
    const std::string one = base_ + "/one";
    Program(one + "/c/BIN/LONG.COM", "echo $$ > \"$1\"\nexec /bin/sleep 30\n");
    fs::create_directories(base_ + "/shared/sub");
    setenv("XDG_RUNTIME_DIR", (base_ + "/runs").c_str(), 1);
    const pid_t runner = Start({"--root=" + one + "/root", "--drive=C=" + one + "/c",
                                "--host-programs=" + one + "/c", "--drive=D=" + base_ + "/shared",
                                "--headless", "--", "LONG", base_ + "/pid"});
    ASSERT_FALSE(Await(base_ + "/pid").empty()) << "the first run never started its program";
    fs::create_directories(base_ + "/other");
    const struct {
        std::string root, c, d;
        std::string refusal;
    } beside[] = {
        {base_ + "/root2", one, "",
         "drive C: (" + one + ") holds the root folder of another run of palmtop (" + one +
             "/root)"},
        {base_ + "/root2", base_ + "/other", one + "/root",
         "drive D: (" + one + "/root) is the root folder of another run of palmtop (" + one +
             "/root)"},
        {base_ + "/shared/sub/root", base_ + "/other", "",
         "the root folder of this palmtop (" + base_ + "/shared/sub/root) lies inside drive D: (" +
             base_ + "/shared) of another run of palmtop"},
        {base_ + "/root2", base_ + "/shared/sub", "",
         "drive C: (" + base_ + "/shared/sub) lies inside drive D: (" + base_ +
             "/shared) of another run of palmtop"},
        {base_ + "/root2", base_ + "/other", base_ + "/shared", ""},
    };
    for (const auto& c : beside) {
        SCOPED_TRACE(c.root + " " + c.c + " " + c.d);
        std::vector<std::string> args{"--root=" + c.root, "--drive=C=" + c.c};
        if (!c.d.empty()) args.push_back("--drive=D=" + c.d);
        args.insert(args.end(), {"--headless", "--", "VER"});
        Result r = Palmtop(args, false, {runs});
        EXPECT_EQ(r.err, c.refusal.empty() ? "" : "palmtop: " + c.refusal + "\n");
        EXPECT_EQ(r.status, c.refusal.empty() ? 0 : 2);
    }
    // A run started with another runtime folder, or none (a cron job
    // beside a desktop session), sees this one all the same.
    fs::create_directories(base_ + "/elsewhere");
    for (const std::string& runtime : {std::string(), base_ + "/elsewhere"}) {
        SCOPED_TRACE("XDG_RUNTIME_DIR=" + runtime);
        Result r = Palmtop({"--root=" + base_ + "/root2", "--drive=C=" + base_ + "/other",
                            "--drive=D=" + one + "/root", "--headless", "--", "VER"},
                           false, {"XDG_RUNTIME_DIR=" + runtime});
        EXPECT_EQ(r.err, "palmtop: drive D: (" + one + "/root) is the root folder of another run " +
                             "of palmtop (" + one + "/root)\n");
        EXPECT_EQ(r.status, 2);
    }
    kill(runner, SIGKILL);
    waitpid(runner, nullptr, 0);
    unsetenv("XDG_RUNTIME_DIR");
    // A run that is gone holds nothing: its entry goes at the next start.
    // Its last processes end a moment after the runner (their parent-death
    // signal), and they hold the run until then.
    Result r;
    for (int i = 0; i < 100; ++i) {
        r = Palmtop({"--root=" + base_ + "/root2", "--drive=C=" + one, "--headless", "--", "VER"},
                    false, {runs});
        if (r.status == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST_F(HeadlessTest, AnImageCutShortUnderTheRunEndsItByName) {
    Program(C("BIN/CUT.COM"), "/usr/bin/truncate -s 64 \"$PALMTOP_MACHINE\"\necho after\n");
    Result r = Palmtop({"--headless", "--", "CUT"});
    EXPECT_EQ(r.err, "palmtop: " + base_ +
                         "/root/machine.img: machine image cut short or changed during the run\n");
    EXPECT_EQ(r.status, 2);
}

// While a DOS program runs on the CPU emulator: it ends with the message
// too, and so does the run, never by the signal.
// A program that crashes (dies of a signal) is named on the runner's
// standard error, so no crash of a palmtop program passes unseen; its
// errorlevel is 128 plus the signal's number. So is a crash of the
// interpreter, which ends the run.
TEST_F(HeadlessTest, AProgramThatDiesOfASignalIsNamed) {
    Program(C("BIN/CRASH.COM"), "kill -SEGV $$\n");
    File(C("T.BAT"), "@crash\r\n@echo next %1\r\n");
    Result r = Palmtop({"--headless", "--", "T"});
    EXPECT_EQ(r.err, "palmtop: C:\\BIN\\CRASH.COM died of signal 11 (Segmentation fault)\n");
    EXPECT_NE(r.out.find("next"), std::string::npos) << r.out;
    EXPECT_EQ(r.status, 128 + SIGSEGV);
    // The interpreter itself, by a program that sends its parent the signal
    // (one the sanitizers leave to the kernel).
    Program(C("BIN/KILLER.COM"), "kill -ILL $PPID\n/bin/sleep 10\n");
    r = Palmtop({"--headless", "--", "KILLER"});
    EXPECT_EQ(r.err, "palmtop: the command interpreter died of signal 4 (Illegal instruction)\n");
    EXPECT_EQ(r.status, 128 + SIGILL);
}

TEST_F(HeadlessTest, AnImageCutShortUnderADosProgramEndsTheRunByName) {
    Program(C("BIN/LATER.COM"),
            "(sleep 0.3; /usr/bin/truncate -s 64 \"$PALMTOP_MACHINE\") >/dev/null 2>&1 &\n");
    // xor ax,ax; mov ds,ax; spin: mov ax,[046Ch]; jmp spin (the BIOS's tick count)
    File(C("SPIN.COM"), std::string("\x31\xC0\x8E\xD8\xA1\x6C\x04\xEB\xFB", 9));
    File(C("T.BAT"), "@later\r\n@spin\r\n");
    Result r = Palmtop({"--headless", "--timeout", "20", "--", "T"});
    const std::string message =
        "palmtop: " + base_ +
        "/root/machine.img: machine image cut short or changed during the run\n";
    EXPECT_NE((r.out + r.err).find(message), std::string::npos) << r.out << r.err;
    EXPECT_EQ(r.status, 2);
}

// A FIFO (or any file that is not a regular one) in the image's place is
// refused at once: opening it never waits for a writer.
TEST_F(HeadlessTest, AnImageThatIsNoRegularFileIsRefusedWithoutWaiting) {
    fs::create_directories(base_ + "/root");
    ASSERT_EQ(mkfifo((base_ + "/root/machine.img").c_str(), 0644), 0);
    Result r = Palmtop({"--headless", "--timeout", "5", "--", "VER"});
    EXPECT_EQ(r.err, "palmtop: " + base_ + "/root/machine.img: not a regular file\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(fs::is_fifo(base_ + "/root/machine.img"));
}

// A FIFO on a drive is no file DOS could have: opening, copying or
// starting it is refused at once, never waited on.
TEST_F(HeadlessTest, AFifoOnADriveIsRefusedWithoutWaiting) {
    fs::create_directories(C(""));
    ASSERT_EQ(mkfifo(C("PIPE.TXT").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo(C("PIPE.COM").c_str(), 0644), 0);
    File(C("T.BAT"), "@type pipe.txt\r\n@copy pipe.txt x.txt\r\n@pipe\r\n@echo done\r\n");
    Result r = Palmtop({"--headless", "--timeout", "20", "--", "T"});
    EXPECT_EQ(r.out.rfind("Access denied\r\nFile not found\r\n        0 file(s) copied\r\n"
                          "Bad command or file name\r\ndone\r\n",
                          0),
              0u)
        << r.out;
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(fs::exists(C("x.txt")));
}

TEST_F(HeadlessTest, AFileThatIsNoMachineImageIsRefusedAndLeftAlone) {
    File(base_ + "/root/machine.img", "my precious notes");
    Result r = Palmtop({"--headless", "--", "VER"});
    EXPECT_EQ(r.err, "palmtop: " + base_ + "/root/machine.img: not a machine image\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(FileText(base_ + "/root/machine.img"), "my precious notes");
}

TEST_F(HeadlessTest, AScreenshotInGraphicsModeIsThePlanePixelForPixel) {
    std::string shot = base_ + "/plane.png";
    Result r = Palmtop({"--headless", "--shot", shot, "--", "STUFF", "plane"});
    ASSERT_EQ(r.status, 0) << r.err;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels = ReadPng(shot, &width, &height);
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 200);
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 640; ++x) {
            // The pattern STUFF draws.
            bool dark = x == 0 || y == 0 || x == 639 || y == 199 || (x * 7 + y * 3) % 5 == 0;
            if (pixels[y * 640 + x] != dark && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y;
        }
    EXPECT_EQ(wrong, 0);
}

// The window's LCD colours on request; the same pixels as in black and white.
TEST_F(HeadlessTest, AScreenshotTakesTheLcdLookOnRequest) {
    const std::string bw = base_ + "/bw.png", lcd = base_ + "/lcd.png";
    ASSERT_EQ(Palmtop({"--headless", "--shot", bw, "--", "VER"}).status, 0);
    ASSERT_EQ(Palmtop({"--headless", "--shot-look=lcd", "--shot", lcd, "--", "VER"}).status, 0);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, lcd.c_str()));
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    int width = 0, height = 0;
    const std::vector<uint8_t> dark = ReadPng(bw, &width, &height);
    ASSERT_EQ(rgb.size(), dark.size() * 3);
    int wrong = 0, darks = 0;
    for (size_t i = 0; i < dark.size(); ++i) {
        const uint32_t colour = rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
        darks += dark[i];
        wrong += colour != (dark[i] ? 0x141C14u : 0xD4DCC4u);
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(darks, 0);
}

TEST_F(HeadlessTest, AScreenshotInTextModeDrawsTheTextScreenWithTheSmallFont) {
    std::string early = base_ + "/early.png", last = base_ + "/last.png";
    Result r = Palmtop({"--headless", Keys("shot " + early + " \"ver\" Enter"), "--shot", last});
    ASSERT_EQ(r.status, 0) << r.err;
    const gfx::Font* font = gfx::FindFont(0x0808);
    ASSERT_NE(font, nullptr);
    // Each screenshot against the text it should show, cell by cell.
    auto check = [&](const std::string& path, std::vector<std::string> lines) {
        SCOPED_TRACE(path);
        int width = 0, height = 0;
        std::vector<uint8_t> pixels = ReadPng(path, &width, &height);
        ASSERT_EQ(width, 640);
        ASSERT_EQ(height, 200);
        lines.resize(25);
        int wrong = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 640; ++x) {
                const std::string& line = lines[y / 8];
                uint8_t ch = x / 8 < static_cast<int>(line.size()) ? line[x / 8] : ' ';
                bool dark = font->rows[ch * 8 + y % 8] & (0x8000 >> (x % 8));
                if (pixels[y * 640 + x] != dark && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y;
            }
        EXPECT_EQ(wrong, 0);
    };
    check(early, {"C:\\>"});
    check(last, {"C:\\>ver", "", "MS-DOS Version 5.00", "", "C:\\>"});
}

} // namespace
