// The demo's road through the launcher, twice: headless with a key script,
// and in the window on an X display with keys typed by xdotool. Each screen
// of the window has to come to be the screen of the headless run: the
// pointer moves, the menu bar opens and closes, the viewer starts and pages,
// and the launcher comes back on the same entry.
#include <gtest/gtest.h>
#include <png.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr char kClock[] = "--clock=2026-12-23T09:30:00";

struct Step {
    const char* script; // the keys as a key script names them
    const char* typed;  // the same keys as X names them
};

constexpr Step kRoad[] = {
    {"", ""},                      // the launcher on the demo menu
    {"Down Down", "Down Down"},    // the pointer on the third entry
    {"Menu", "F11"},               // the menu bar
    {"Esc Up Up", "Escape Up Up"}, // closed, the pointer back on "Read me"
    {"Enter", "Return"},           // the viewer on C:\DOC\README.TXT
    {"PgDn", "Next"},              // its next page
    {"Esc", "Escape"},             // back in the launcher, on "Read me"
};

std::vector<uint8_t> Pixels(const fs::path& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, png.c_str())) return {};
    image.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> grey(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr)) return {};
    return grey;
}

int Shell(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

pid_t Start(const std::vector<std::string>& args) {
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(PALMTOP, argv.data());
        _exit(127);
    }
    return pid;
}

class WindowRoadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs on an X display (xvfb-run)";
        char pattern[] = "/tmp/window_road_test.XXXXXX";
        base_ = mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(base_); }

    // The screenshots the window's screenshot key has saved so far.
    std::vector<fs::path> WindowShots() const {
        std::vector<fs::path> shots;
        for (const auto& e : fs::directory_iterator(base_ / "w"))
            if (e.path().extension() == ".png") shots.push_back(e.path());
        return shots;
    }

    fs::path base_;
};

TEST_F(WindowRoadTest, WindowShowsTheScreensOfTheKeyScript) {
    std::ofstream keys(base_ / "keys");
    for (size_t i = 0; i < std::size(kRoad); ++i)
        keys << kRoad[i].script << " shot " << (base_ / ("h" + std::to_string(i) + ".png")) << "\n";
    keys.close();
    pid_t headless = Start({PALMTOP, "--headless", "--root=" + (base_ / "h").string(), kClock,
                            "--keys=" + (base_ / "keys").string()});
    int status = 0;
    waitpid(headless, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 124) << "the launcher waits for a key at the end";

    pid_t window = Start({PALMTOP, "--root=" + (base_ / "w").string(), kClock});
    ASSERT_EQ(Shell("timeout 20 xdotool search --sync --name ' - palmtop - ' >/dev/null"), 0);
    for (size_t i = 0; i < std::size(kRoad); ++i) {
        SCOPED_TRACE(::testing::Message() << "step " << i << ": " << kRoad[i].typed);
        const std::vector<uint8_t> want = Pixels(base_ / ("h" + std::to_string(i) + ".png"));
        ASSERT_EQ(want.size(), 640u * 200u);
        if (*kRoad[i].typed) {
            ASSERT_EQ(Shell(std::string("xdotool key --delay 80 ") + kRoad[i].typed), 0);
        }
        // The launcher takes its time with a key: screenshots until the
        // window shows the screen, for a while.
        bool same = false;
        for (int tries = 0; tries < 100 && !same; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            for (const fs::path& shot : WindowShots())
                fs::remove(shot);
            ASSERT_EQ(Shell("xdotool key Print"), 0);
            for (int wait = 0; wait < 50 && WindowShots().empty(); ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            for (const fs::path& shot : WindowShots())
                same = Pixels(shot) == want;
        }
        EXPECT_TRUE(same);
    }
    kill(window, SIGTERM);
    waitpid(window, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
}

} // namespace
