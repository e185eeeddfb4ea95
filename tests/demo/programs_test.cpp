// The demo programs as the launcher starts them: on a palmtop run by the
// runner, with keys from a key script.
#include "tests/common/file_text.h"
#include "tests/common/processes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class DemoProgramsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/demo_programs_test.XXXXXX";
        base_ = mkdtemp(pattern);
        fs::create_directories(base_ + "/c/BIN");
        fs::create_symlink(VIEW, base_ + "/c/BIN/VIEW.EXE");
        fs::create_symlink(CAL, base_ + "/c/BIN/CAL.EXE");
        fs::create_symlink(MEMO, base_ + "/c/BIN/MEMO.EXE");
    }
    void TearDown() override { fs::remove_all(base_); }

    std::string Read(const std::string& rel) const { return FileText(base_ + "/c/" + rel); }
    void Write(const std::string& rel, const std::string& bytes) const {
        std::ofstream(base_ + "/c/" + rel, std::ios::binary) << bytes;
    }

    // Runs one DOS command line headless with these keys at a fixed time;
    // the exit status is its errorlevel, *out what it wrote.
    int Run(const std::string& keys, const std::string& command, std::string* out) {
        Write("../keys", keys);
        const std::string out_path = base_ + "/out";
        std::vector<std::string> args{PALMTOP,
                                      "--headless",
                                      "--root=" + base_ + "/root",
                                      "--drive=C=" + base_ + "/c",
                                      "--keys=" + base_ + "/keys",
                                      "--clock=2026-12-23T09:30:00",
                                      "--",
                                      command};
        pid_t pid = fork();
        if (pid == 0) {
            int fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            ExecProgram(PALMTOP, args);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        *out = FileText(out_path);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string base_;
};

TEST_F(DemoProgramsTest, MemoAppendsTheTypedLine) {
    std::string out;
    Write("NOTES.TXT", "2026-12-01 08:00  first\r\n");
    EXPECT_EQ(Run("\"buy milk\" Backspace Backspace Backspace Backspace Fn+A \"bread\" Enter",
                  "MEMO NOTES.TXT", &out),
              0)
        << out;
    EXPECT_EQ(Read("NOTES.TXT"), "2026-12-01 08:00  first\r\n2026-12-23 09:30  buy bread\r\n");
    EXPECT_NE(out.find("Saved to NOTES.TXT."), std::string::npos) << out;

    EXPECT_EQ(Run("\"never mind\" Esc", "MEMO NOTES.TXT", &out), 1) << out;
    EXPECT_EQ(Run("", "MEMO C:\\NOTES.TXT call the shop", &out), 0) << out;
    EXPECT_EQ(Read("NOTES.TXT"), "2026-12-01 08:00  first\r\n2026-12-23 09:30  buy bread\r\n"
                                 "2026-12-23 09:30  call the shop\r\n");
}

TEST_F(DemoProgramsTest, ViewPagesThroughAFile) {
    std::string text;
    for (int i = 1; i <= 40; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    Write("LONG.TXT", text);
    std::string out;
    EXPECT_EQ(Run("PgDn Esc", "VIEW LONG.TXT", &out), 0) << out;
    // 80 x 25: 24 lines a page; the last page is a full one.
    EXPECT_NE(out.find("LONG.TXT 1-24/40"), std::string::npos) << out;
    EXPECT_NE(out.find("LONG.TXT 17-40/40"), std::string::npos) << out;
    EXPECT_NE(out.find("line 40"), std::string::npos);

    EXPECT_EQ(Run("", "VIEW NONE.TXT", &out), 2);
    EXPECT_NE(out.find("VIEW: NONE.TXT: File not found"), std::string::npos) << out;
    EXPECT_EQ(Run("", "VIEW", &out), 1);
}

TEST_F(DemoProgramsTest, CalendarShowsTodayAndMovesByMonths) {
    std::string out;
    EXPECT_EQ(Run("PgDn Up Esc", "CAL", &out), 0) << out;
    EXPECT_NE(out.find("December 2026"), std::string::npos) << out;
    EXPECT_NE(out.find("[23]"), std::string::npos) << out;
    EXPECT_NE(out.find("Today Wed 23 Dec 2026, 09:30"), std::string::npos) << out;
    EXPECT_NE(out.find("January 2027"), std::string::npos) << out;
    EXPECT_NE(out.find("January 2026"), std::string::npos) << out;

    EXPECT_EQ(Run("Esc", "CAL 2 2024", &out), 0) << out;
    EXPECT_NE(out.find("February 2024"), std::string::npos) << out;
    EXPECT_EQ(out.find("]"), std::string::npos) << "today is not in February 2024";
    EXPECT_EQ(Run("", "CAL 13 2026", &out), 1) << out;
}

} // namespace
