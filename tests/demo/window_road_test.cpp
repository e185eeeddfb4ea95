// The demo's road through the launcher, twice: headless with a key script,
// and in the window on an X display of 1920 x 1080 with keys typed by
// xdotool. Each screen of the window has to come to be the screen of the
// headless run: the pointer moves, the menu bar opens and closes, the viewer
// starts and pages, and the launcher comes back on the same entry.
//
// Then the window as a desktop program: its first size, full screen, a
// click on a key-bar label, closing it (switching the palmtop off) with an
// edit not yet saved, EXIT at the first prompt, and a terminal left clean.
#include "tests/common/file_text.h"
#include "tests/common/grey_png.h"
#include "tests/common/processes.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib's macros (None, Status, Bool) would reach the headers above.
#include "tests/platform/front/x_window.h"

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

int Shell(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Starts palmtop; its standard output goes to `out` when given.
pid_t Start(const std::vector<std::string>& args, const std::string& out = "") {
    pid_t pid = fork();
    if (pid == 0) {
        if (!out.empty()) {
            std::FILE* f = std::fopen(out.c_str(), "w");
            dup2(fileno(f), STDOUT_FILENO);
        }
        ExecProgram(PALMTOP, args);
    }
    return pid;
}

struct Size {
    int w = 0, h = 0;
    bool operator==(const Size&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Size& s) {
    return os << s.w << " x " << s.h;
}

Size SizeOf(unsigned long window) {
    ::Display* x = XOpenDisplay(nullptr);
    XWindowAttributes a{};
    Size size;
    if (x && XGetWindowAttributes(x, window, &a)) size = {a.width, a.height};
    if (x) XCloseDisplay(x);
    return size;
}

// The size the window comes to within a few seconds.
Size WaitForSize(unsigned long window, Size want) {
    Size now;
    for (int i = 0; i < 50 && !((now = SizeOf(window)) == want); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return now;
}

// The run's exit status, once it ended within `seconds`; -1 if it did not.
int Ended(pid_t pid, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

class WindowRoadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr)
            << "runs on an X display (tests/on_x_display.sh)";
        char pattern[] = "/tmp/window_road_test.XXXXXX";
        base_ = mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(base_); }

    // Whether the window comes to show the screen `want` within `tries`
    // screenshots: the launcher takes its time with a key.
    bool ComesToShow(const std::vector<uint8_t>& want, int tries) {
        bool same = false;
        for (int i = 0; i < tries && !same; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            for (const fs::path& shot : WindowShots())
                fs::remove(shot);
            if (Shell("xdotool key Print") != 0) return false;
            for (int wait = 0; wait < 50 && WindowShots().empty(); ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            for (const fs::path& shot : WindowShots())
                same = ReadGreyPng(shot).grey == want;
        }
        return same;
    }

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

    pid_t window =
        Start({PALMTOP, "--root=" + (base_ / "w").string(), kClock}, (base_ / "stdout").string());
    ASSERT_NE(FindPalmtopWindow(false), 0u);
    for (size_t i = 0; i < std::size(kRoad); ++i) {
        SCOPED_TRACE(::testing::Message() << "step " << i << ": " << kRoad[i].typed);
        const std::vector<uint8_t> want =
            ReadGreyPng(base_ / ("h" + std::to_string(i) + ".png")).grey;
        ASSERT_EQ(want.size(), 640u * 200u);
        if (*kRoad[i].typed) {
            ASSERT_EQ(Shell(std::string("xdotool key --delay 80 ") + kRoad[i].typed), 0);
        }
        EXPECT_TRUE(ComesToShow(want, 100));
    }
    kill(window, SIGTERM);
    waitpid(window, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    // The viewer ran and the launcher came back: the terminal got none of it.
    const std::string out = FileText(base_ / "stdout");
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
    EXPECT_EQ(out, "");
}

TEST_F(WindowRoadTest, FirstSizeIsTheLargestWholeMultipleAndFullScreenComesAndGoes) {
    pid_t run = Start({PALMTOP, "--root=" + (base_ / "w").string()});
    const unsigned long window = FindPalmtopWindow(false);
    ASSERT_NE(window, 0u);
    // 3 x 640 x 200 on 1920 x 1080, with the hint line of 3 x 10 rows.
    EXPECT_EQ(WaitForSize(window, {1920, 630}), (Size{1920, 630}));
    ASSERT_EQ(Shell("xdotool key alt+Return"), 0);
    EXPECT_EQ(WaitForSize(window, {1920, 1080}), (Size{1920, 1080}));
    ASSERT_EQ(Shell("xdotool key alt+Return"), 0);
    EXPECT_EQ(WaitForSize(window, {1920, 630}), (Size{1920, 630}));
    CloseWindow(window);
    EXPECT_EQ(Ended(run, 10), 0);
    // Without the hint line, and with a scale asked for.
    run = Start({PALMTOP, "--root=" + (base_ / "x").string(), "--no-hints", "--scale=2"});
    const unsigned long second = FindPalmtopWindow(false);
    ASSERT_NE(second, 0u);
    EXPECT_EQ(WaitForSize(second, {1280, 400}), (Size{1280, 400}));
    CloseWindow(second);
    EXPECT_EQ(Ended(run, 10), 0);
}

// F3 clicked on the key bar opens the Edit dialog; an edit accepted there
// and the window closed: the launcher saved the menu before switching off.
// The headless run gives the screens the window must come to show first.
TEST_F(WindowRoadTest, AClickOnF3EditsAndClosingTheWindowSavesTheMenu) {
    std::ofstream(base_ / "keys") << "shot " << (base_ / "start.png") << " F3 shot "
                                  << (base_ / "edit.png") << " \"Zed\" F10 shot "
                                  << (base_ / "saved.png") << "\n";
    pid_t headless = Start({PALMTOP, "--headless", "--root=" + (base_ / "h").string(), kClock,
                            "--keys=" + (base_ / "keys").string()});
    ASSERT_EQ(Ended(headless, 20), 124);
    const std::vector<uint8_t> start = ReadGreyPng(base_ / "start.png").grey;
    const std::vector<uint8_t> edit = ReadGreyPng(base_ / "edit.png").grey;
    const std::vector<uint8_t> saved = ReadGreyPng(base_ / "saved.png").grey;
    ASSERT_EQ(start.size(), 640u * 200u);
    ASSERT_EQ(edit.size(), 640u * 200u);
    ASSERT_EQ(saved.size(), 640u * 200u);

    pid_t run = Start({PALMTOP, "--root=" + (base_ / "w").string(), kClock});
    const unsigned long window = FindPalmtopWindow(false);
    ASSERT_NE(window, 0u);
    const Size size = WaitForSize(window, {1920, 630});
    const int scale = size.w / 640;
    ASSERT_GE(scale, 1);
    // Once the launcher shows its key bar, the F3 label's middle.
    ASSERT_TRUE(ComesToShow(start, 60)) << "the launcher on the demo menu";
    const std::string id = std::to_string(window);
    ASSERT_EQ(Shell("xdotool mousemove --window " + id + " " + std::to_string(180 * scale) + " " +
                    std::to_string(195 * scale) + " click 1"),
              0);
    EXPECT_TRUE(ComesToShow(edit, 60)) << "the Edit dialog of the first entry";
    ASSERT_EQ(Shell("xdotool type --delay 80 Zed"), 0);
    ASSERT_EQ(Shell("xdotool key --delay 80 F10"), 0);
    ASSERT_TRUE(ComesToShow(saved, 60)) << "the edit accepted, the launcher on its list";
    CloseWindow(window);
    EXPECT_EQ(Ended(run, 10), 0);
    const std::string menu = FileText(base_ / "w" / "C" / "kestrel" / "menu.dat");
    EXPECT_EQ(menu.find("\r\nZED\x01"
                        "C:\\DOC\x01Read me"),
              menu.find("\r\n"))
        << menu;
}

// Closing the window while a program runs asks first; switched off, the
// palmtop ends every process of the run, those a program left behind on
// purpose too: 200 forked away from their parent, then the program waits.
TEST_F(WindowRoadTest, ClosingTheWindowEndsEveryProcessOfTheRun) {
    const fs::path c = base_ / "c";
    fs::create_directories(c / "BIN");
    std::ofstream(c / "BIN" / "SCATTER.COM")
        << "#!/bin/sh\ni=0; while [ $i -lt 200 ]; do (/bin/sleep 60 &); i=$((i+1)); done\n"
           ": >\"$PWD/scattered\"; /bin/sleep 60\n";
    fs::permissions(c / "BIN" / "SCATTER.COM", fs::perms::owner_all);
    pid_t run = Start({PALMTOP, "--root=" + (base_ / "w").string(), "--drive=C=" + c.string(),
                       "--host-programs=" + (c / "BIN").string(), "--", "C:\\BIN\\SCATTER.COM"});
    const unsigned long window = FindPalmtopWindow(false);
    ASSERT_NE(window, 0u);
    for (int i = 0; i < 400 && !fs::exists(c / "scattered"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(c / "scattered")) << "the program did not scatter its processes";
    CloseWindow(window);
    unsigned long question = 0;
    for (int i = 0; i < 200 && !question; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        question = TopWindowNamed("Switch the palmtop off?");
    }
    ASSERT_NE(question, 0u) << "no question before switching off";
    const std::string id = std::to_string(question);
    // Return is the question's "Switch off".
    ASSERT_EQ(Shell("xdotool windowfocus --sync " + id + " key --window " + id + " Return"), 0);
    EXPECT_EQ(Ended(run, 10), 0);
    EXPECT_EQ(ProcessesWorkingIn(c.string()), 0) << "processes of the run still running";
}

// On a drive C without AUTOEXEC.BAT the run starts at the prompt, which
// the headless run shows the window must come to first.
TEST_F(WindowRoadTest, ExitAtTheFirstPromptSwitchesOff) {
    fs::create_directory(base_ / "c");
    const std::string drive = "--drive=C=" + (base_ / "c").string();
    std::ofstream(base_ / "keys") << "shot " << (base_ / "prompt.png") << "\n";
    pid_t headless = Start({PALMTOP, "--headless", "--root=" + (base_ / "h").string(), drive,
                            "--keys=" + (base_ / "keys").string()});
    ASSERT_EQ(Ended(headless, 20), 0) << "the keys ran out at the prompt: the palmtop is off";
    const std::vector<uint8_t> prompt = ReadGreyPng(base_ / "prompt.png").grey;
    ASSERT_EQ(prompt.size(), 640u * 200u);

    pid_t run = Start({PALMTOP, "--root=" + (base_ / "w").string(), drive});
    const unsigned long window = FindPalmtopWindow(false);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(ComesToShow(prompt, 60)) << "the first prompt";
    ASSERT_EQ(Shell("xdotool type --delay 50 exit"), 0);
    ASSERT_EQ(Shell("xdotool key Return"), 0);
    EXPECT_EQ(Ended(run, 10), 0);
}

} // namespace
