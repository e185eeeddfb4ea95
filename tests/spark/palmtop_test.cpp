// spark as a user meets it: typed at the prompt of the palmtop runner, its
// console output compared byte for byte and its effects read back through
// its own report file.
#include "tests/spark/fixture.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace spark_test {
namespace {

namespace fs = std::filesystem;

class PalmtopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(dir_.path() + "/c/bin");
        fs::create_symlink(SPARK_BINARY, dir_.path() + "/c/bin/spark.com");
    }
    // One headless run of `line` with `keys` as the key script.
    RunResult Run(const std::string& line, const std::string& keys = "",
                  const std::string& model = "200") {
        const std::string& d = dir_.path();
        const std::string command = PALMTOP_BINARY " --headless --root " + d +
                                    "/root --drive C=" + d + "/c --model " + model + " --keys " +
                                    d + "/keys -- '" + line + "' >" + d + "/out 2>" + d + "/err";
        WriteFile(d + "/keys", keys);
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status)) << command;
        return {WEXITSTATUS(status), FileText(d + "/out"), FileText(d + "/err"), 0};
    }
    static void WriteFile(const std::string& path, const std::string& text) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    ScratchDir dir_;
};

TEST_F(PalmtopTest, WordsAreConfirmedOnTheConsole) {
    const RunResult r = Run("spark PF BN W4");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind(Confirmed("PF") + Confirmed("BN"), 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
}

TEST_F(PalmtopTest, ARejectedWordWaitsForAKeyAndSetsTheErrorlevel) {
    const RunResult r = Run("spark X1", "Enter");
    EXPECT_EQ(r.status, 239);
    EXPECT_EQ(r.out.rfind(Rejected("X1", 'X'), 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
    // Without a key the run cannot go on: the program is ended.
    EXPECT_EQ(Run("spark X1").status, 124);
}

TEST_F(PalmtopTest, ConfirmationsAndMessagesShowInTheOrderWritten) {
    // Standard output and standard error are one console.
    const struct {
        const char* line;
        std::vector<std::string> in_order;
    } cases[] = {
        {"spark PW PX LO", {Confirmed("PW"), Rejected("PX", 'X'), Confirmed("LO")}},
        {"spark PW ^", {Confirmed("PW"), "Special  Thanks to"}},
        {"spark PW D\\none\\r.txt", {Confirmed("PW"), "Can not open"}},
        {"spark PW A1", {Confirmed("PW"), "Zoom 1 not allowed in MDA mode"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const RunResult r = Run(c.line, "Enter");
        EXPECT_EQ(r.err, "");
        size_t at = 0;
        for (const std::string& text : c.in_order) {
            at = r.out.find(text, at);
            ASSERT_NE(at, std::string::npos) << text << " not next in: " << r.out;
        }
    }
}

TEST_F(PalmtopTest, SettingsOutlastTheRunAndReportsAppend) {
    EXPECT_EQ(Run("spark BN PI").status, 0);
    EXPECT_EQ(Run("spark DC:\\R.TXT").status, 0);
    EXPECT_EQ(Run("spark D\\r.txt").status, 0);
    const std::string report = FileText(dir_.path() + "/c/r.txt");
    const std::string nicad = "\r\n     Battery --------------> NiCad";
    const size_t first = report.find(nicad);
    ASSERT_NE(first, std::string::npos) << report;
    EXPECT_NE(report.find(nicad, first + 1), std::string::npos);
    EXPECT_NE(report.find("\r\n     Serial Port ----------> IR"), std::string::npos);
}

// Every run is a boot: the display a run ended in is gone at the next start,
// while the settings that outlast a restart stay.
TEST_F(PalmtopTest, TheDisplayStartsAfreshAtEveryRunAndTheSettingsStay) {
    EXPECT_EQ(Run("spark W2 BN VH KF").status, 0); // ends in b/w 40 x 16
    EXPECT_EQ(Run("spark DC:\\R.TXT").status, 0);
    const std::string report = FileText(dir_.path() + "/c/r.txt");
    for (const char* line :
         {"\r\n     Display --------------> CGA", "\r\n     Zoom -----------------> 80 x 25",
          "\r\n     Battery --------------> NiCad", "\r\n     Volume ---------------> High"}) {
        SCOPED_TRACE(line);
        EXPECT_NE(report.find(line), std::string::npos) << report;
    }
}

TEST_F(PalmtopTest, AnotherMachineIsRefused) {
    for (const char* model : {"95", "none"}) {
        SCOPED_TRACE(model);
        const RunResult r = Run("spark PF", "", model);
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.out.rfind("\n \n Not a HP Palmtop   Sorry. \n \n", 0), 0u) << r.out;
    }
}

} // namespace
} // namespace spark_test
