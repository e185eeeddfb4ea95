// The menus and dialogs in a DOS program of their own, run by the palmtop
// runner with keys from a key script, as a user would see them.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class DlgDemoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/dlgdemo_test.XXXXXX";
        base_ = mkdtemp(pattern);
        fs::create_directories(base_ + "/c");
        fs::create_symlink(DLGDEMO, base_ + "/c/DLGDEMO.EXE");
    }
    void TearDown() override { fs::remove_all(base_); }

    // The runner's exit status: the demo's, or 124 when it still waited
    // for a key after the script.
    int Run(const std::string& keys) {
        std::ofstream(base_ + "/keys") << keys;
        const std::string cmd =
            std::string(PALMTOP) + " --root=" + base_ + "/root --drive C=" + base_ +
            "/c --host-programs=" + fs::path(DLGDEMO).parent_path().string() +
            " --headless --keys=" + base_ + "/keys -- 'C:\\DLGDEMO.EXE' >/dev/null 2>&1";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string base_;
};

TEST_F(DlgDemoTest, KeysWalkTheMenuTheDialogAndTheQuestion) {
    const struct {
        const char* what;
        const char* keys;
        int status;
    } cases[] = {
        {"through a pull-down to the next one and out", "f Down Right Esc Esc  Tab Down F10  y", 0},
        {"a menu command, the cancel button, No", "h  Esc  n", 1},
        {"the mnemonic of a button, then F3 for Yes", "Esc  Alt+C  F3", 0},
        {"the dialog still waits", "Esc", 124},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Run(c.keys), c.status);
    }
}

} // namespace
