// The window's place from start to start, on a virtual X display of
// 1920 x 1080 of its own, with no window manager and under openbox, which
// puts a frame around the window: the window opens where the last run left
// it, to the pixel, start after start; a kept size or place, or a scale
// asked for, that does not fit the desktop is brought inside it with one
// line on standard error.
#include "tests/common/file_text.h"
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
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib's macros (None, Status, Bool) would reach the headers above.
#include "tests/platform/front/x_window.h"

#include <X11/Xatom.h>

namespace {

namespace fs = std::filesystem;

constexpr int kDesktopW = 1920, kDesktopH = 1080;

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << r.w << " x " << r.h << " at " << r.x << ", " << r.y;
}

void Pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The window's inside, without the manager's frame, on the root window.
Rect InsideOf(unsigned long window) {
    ::Display* x = XOpenDisplay(nullptr);
    Rect r;
    XWindowAttributes a{};
    ::Window child;
    if (x && XGetWindowAttributes(x, window, &a) &&
        XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &r.x, &r.y, &child))
        r.w = a.width, r.h = a.height;
    if (x) XCloseDisplay(x);
    return r;
}

// Where the window comes to rest: the same for a quarter of a second.
Rect RestingPlace(unsigned long window) {
    Rect last = InsideOf(window);
    for (int same = 0, i = 0; same < 5 && i < 100; ++i) {
        Pause(50);
        const Rect now = InsideOf(window);
        same = now == last ? same + 1 : 0;
        last = now;
    }
    return last;
}

// Whether a window manager has said it runs (EWMH's check window).
bool ManagerRuns() {
    ::Display* x = XOpenDisplay(nullptr);
    if (!x) return false;
    const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    const bool runs = XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW,
                                         &type, &format, &count, &after, &data) == Success &&
                      data && count == 1;
    if (data) XFree(data);
    XCloseDisplay(x);
    return runs;
}

enum class Manager { Bare, Openbox }; // no window manager, or openbox

class WindowPlaceTest : public ::testing::TestWithParam<Manager> {
  protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr)
            << "runs on an X display (tests/on_x_display.sh)";
        char pattern[] = "/tmp/window_place_test.XXXXXX";
        base_ = mkdtemp(pattern);
        fs::create_directory(base_ / "c");
        ASSERT_FALSE(ManagerRuns()) << "the display has a window manager already";
        if (GetParam() == Manager::Openbox) {
            // A loaded machine (a whole suite run side by side) can take
            // seconds to start it, and it gives up when the display does not
            // answer it at once: up to three starts within 30 s.
            for (int starts = 0, i = 0; i < 600 && !ManagerRuns(); ++i) {
                if (manager_ > 0 && waitpid(manager_, nullptr, WNOHANG) == manager_) manager_ = 0;
                if (manager_ == 0 && starts++ < 3) StartOpenbox();
                Pause(50);
            }
            ASSERT_TRUE(ManagerRuns()) << "openbox did not start (scripts/bootstrap installs it)";
        }
    }
    void StartOpenbox() {
        manager_ = fork();
        if (manager_ == 0) {
            // Its own settings and cache in the scratch folder.
            setenv("HOME", base_.c_str(), 1);
            freopen("/dev/null", "w", stderr);
            execlp("openbox", "openbox", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    void TearDown() override {
        if (manager_ > 0) {
            kill(manager_, SIGTERM);
            waitpid(manager_, nullptr, 0);
            for (int i = 0; i < 100 && ManagerRuns(); ++i)
                Pause(20);
        }
        fs::remove_all(base_);
    }

    // Starts the palmtop at its prompt and waits for its window.
    void Start(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {PALMTOP, "--root=" + (base_ / "root").string(),
                                         "--drive=C=" + (base_ / "c").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), {"--", "VER"});
        run_ = fork();
        if (run_ == 0) {
            std::FILE* err = std::fopen((base_ / "stderr").c_str(), "w");
            dup2(fileno(err), STDERR_FILENO);
            ExecProgram(PALMTOP, args);
        }
        window_ = FindPalmtopWindow(true);
        ASSERT_NE(window_, 0u) << "no window";
    }
    // Closes the window; the run ends with status 0.
    void Stop() {
        CloseWindow(window_);
        int status = -1;
        for (int i = 0; i < 200 && waitpid(run_, &status, WNOHANG) != run_; ++i)
            Pause(50);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    std::vector<std::string> StderrLines() const {
        std::vector<std::string> lines;
        std::istringstream in(FileText(base_ / "stderr"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The inside lies on the desktop at a whole scale, centred with the frame
    // around it (the frame is the difference of the centred window's sides).
    static void ExpectWholeScaleInside(const Rect& r) {
        EXPECT_EQ(r.w % 640, 0) << r;
        EXPECT_EQ(r.h, r.w / 640 * 210) << r;
        EXPECT_GE(r.x, 0) << r;
        EXPECT_GE(r.y, 0) << r;
        EXPECT_LE(r.x + r.w, kDesktopW) << r;
        EXPECT_LE(r.y + r.h, kDesktopH) << r;
        EXPECT_NEAR(r.x, (kDesktopW - r.w) / 2, 2) << r;
        EXPECT_NEAR(r.y, (kDesktopH - r.h) / 2, 20) << r;
    }

    fs::path base_;
    pid_t manager_ = 0, run_ = 0;
    unsigned long window_ = 0;
};

TEST_P(WindowPlaceTest, OpensWhereTheLastRunLeftItToThePixel) {
    Start({"--scale=2"});
    const Rect first = RestingPlace(window_);
    ExpectWholeScaleInside(first);
    if (GetParam() == Manager::Bare) {
        EXPECT_EQ(first, (Rect{320, 330, 1280, 420}));
    }
    // Moved by hand.
    ASSERT_EQ(std::system(("xdotool windowmove " + std::to_string(window_) + " 101 70").c_str()),
              0);
    const Rect moved = RestingPlace(window_);
    EXPECT_NE(moved, first);
    Stop();
    for (int start = 2; start <= 6; ++start) {
        SCOPED_TRACE(::testing::Message() << "start " << start);
        Start();
        EXPECT_EQ(RestingPlace(window_), moved);
        if (start == 2) {
            // Full screen and back: the place it had.
            const std::string key =
                "xdotool key --window " + std::to_string(window_) + " alt+Return";
            ASSERT_EQ(std::system(key.c_str()), 0);
            EXPECT_EQ(RestingPlace(window_), (Rect{0, 0, kDesktopW, kDesktopH}));
            ASSERT_EQ(std::system(key.c_str()), 0);
            EXPECT_EQ(RestingPlace(window_), moved);
        }
        Stop();
        EXPECT_EQ(StderrLines(), std::vector<std::string>{});
    }
}

TEST_P(WindowPlaceTest, WhatDoesNotFitIsBroughtInsideWithOneLine) {
    struct Case {
        const char* kept;              // window.txt, or null for none
        std::vector<std::string> args; // the command line's
        const char* said;              // what the line says
    } cases[] = {
        {"0 0 6400 2100\n", {}, "6400 x 2100 at 0, 0"},     // from --scale 10 before
        {"-3000 40 1280 420\n", {}, "1280 x 420 at -3000"}, // a screen gone
        {nullptr, {"--scale=10"}, "--scale 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        fs::create_directories(base_ / "root");
        if (c.kept)
            std::ofstream(base_ / "root" / "window.txt") << c.kept;
        else
            fs::remove(base_ / "root" / "window.txt");
        Start(c.args);
        const Rect now = RestingPlace(window_);
        ExpectWholeScaleInside(now);
        Stop();
        const std::vector<std::string> lines = StderrLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.said), std::string::npos) << lines[0];
        // It was kept as it opened: the next start opens there, silently.
        Start();
        EXPECT_EQ(RestingPlace(window_), now);
        Stop();
        EXPECT_EQ(StderrLines(), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Managers, WindowPlaceTest,
                         ::testing::Values(Manager::Bare, Manager::Openbox),
                         [](const ::testing::TestParamInfo<Manager>& info) {
                             return info.param == Manager::Bare ? "NoManager" : "Openbox";
                         });

} // namespace
