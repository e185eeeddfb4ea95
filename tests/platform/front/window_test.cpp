#include "platform/front/window.h"
#include "tests/common/grey_png.h"

#include "platform/front/screen.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/pc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(FitScreenTest, LargestWholeScaleCentredWithTheHintLineUnder) {
    struct Case {
        int w, h;
        bool hints;
        int scale;
        SDL_Rect display;
    } cases[] = {
        {640, 200, false, 1, {0, 0, 640, 200}},
        {640, 210, true, 1, {0, 0, 640, 200}},
        {1280, 400, false, 2, {0, 0, 1280, 400}},
        {1280, 400, true, 1, {320, 95, 640, 200}}, // the hint line needs 20 rows more
        {1300, 500, false, 2, {10, 50, 1280, 400}},
        {2000, 400, false, 2, {360, 0, 1280, 400}},
        {1920, 1080, true, 3, {0, 225, 1920, 600}},    // full screen: centred
        {1919, 1079, false, 2, {319, 339, 1280, 400}}, // the width decides
        {600, 150, true, 1, {-20, -30, 640, 200}},     // never below one pixel per pixel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << (c.hints ? " hints" : ""));
        const front::Layout l = front::FitScreen(c.w, c.h, c.hints);
        EXPECT_EQ(l.scale, c.scale);
        EXPECT_EQ(l.display.x, c.display.x);
        EXPECT_EQ(l.display.y, c.display.y);
        EXPECT_EQ(l.display.w, c.display.w);
        EXPECT_EQ(l.display.h, c.display.h);
        // The hint line is right under the display, as wide, 10 rows scaled.
        EXPECT_EQ(l.hints.x, l.display.x);
        EXPECT_EQ(l.hints.y, l.display.y + l.display.h);
        EXPECT_EQ(l.hints.w, c.hints ? l.display.w : 0);
        EXPECT_EQ(l.hints.h, c.hints ? 10 * c.scale : 0);
    }
}

TEST(FitScreenTest, StartScaleIsTheLargestThatFitsTheUsableArea) {
    struct Case {
        int w, h;
        bool hints;
        int scale;
    } cases[] =
        {
            {1920, 1080, true, 3}, {1920, 1080, false, 3}, {1920, 629, true, 2},
            {1280, 1024, true, 2}, {3840, 2160, true, 6},  {800, 600, true, 1},
            {320, 200, false, 1}, // a tiny desktop still gets the palmtop's own size
        };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << (c.hints ? " hints" : ""));
        EXPECT_EQ(front::StartScale(c.w, c.h, c.hints), c.scale);
    }
}

// The window fits the desktop with the window manager's frame around it;
// what was kept or asked and does not fit is brought inside with a note.
TEST(FitScreenTest, PlaceKeptOrAskedIsBroughtInsideTheDesktop) {
    const SDL_Rect full_hd{0, 0, 1920, 1080}, side{1920, 0, 1280, 1024};
    const front::Frame none{}, openbox{1, 1, 20, 6};
    struct Case {
        const char* what;
        std::optional<SDL_Rect> kept;
        int scale;
        bool hints;
        std::vector<SDL_Rect> desktops;
        front::Frame frame;
        SDL_Rect want;
        const char* note; // a word the note has; null: no note
    } cases[] = {
        {"first start", std::nullopt, 0, true, {full_hd}, none, {0, 225, 1920, 630}, nullptr},
        {"first start, no hints",
         std::nullopt,
         0,
         false,
         {full_hd},
         none,
         {0, 240, 1920, 600},
         nullptr},
        {"first start, framed: 1922 wide is too wide",
         std::nullopt,
         0,
         true,
         {full_hd},
         openbox,
         {320, 337, 1280, 420},
         nullptr},
        {"scale asked", std::nullopt, 2, true, {full_hd}, none, {320, 330, 1280, 420}, nullptr},
        {"scale too large",
         std::nullopt,
         10,
         true,
         {full_hd},
         none,
         {0, 225, 1920, 630},
         "--scale 10"},
        {"scale too large, framed",
         std::nullopt,
         3,
         true,
         {full_hd},
         openbox,
         {320, 337, 1280, 420},
         "scale 2"},
        {"kept inside",
         SDL_Rect{101, 70, 1280, 420},
         0,
         true,
         {full_hd},
         openbox,
         {101, 70, 1280, 420},
         nullptr},
        {"kept at the edges",
         SDL_Rect{0, 0, 1920, 1080},
         0,
         true,
         {full_hd},
         none,
         {0, 0, 1920, 1080},
         nullptr},
        {"kept, its frame over the top",
         SDL_Rect{0, 10, 1280, 420},
         0,
         true,
         {full_hd},
         openbox,
         {320, 337, 1280, 420},
         "centred"},
        {"kept off the right",
         SDL_Rect{1700, 900, 1280, 420},
         0,
         true,
         {full_hd},
         none,
         {320, 330, 1280, 420},
         "1280 x 420 at 1700, 900"},
        {"kept from a scale of 10",
         SDL_Rect{0, 0, 6400, 2100},
         0,
         true,
         {full_hd},
         none,
         {0, 225, 1920, 630},
         "scale 3"},
        {"kept, an odd size",
         SDL_Rect{10, 10, 2000, 500},
         0,
         false,
         {full_hd},
         none,
         {0, 240, 1920, 600},
         "scale 3"},
        {"kept on the second screen",
         SDL_Rect{2000, 100, 1200, 400},
         0,
         true,
         {full_hd, side},
         none,
         {2000, 100, 1200, 400},
         nullptr},
        {"kept across both: the one under its middle",
         SDL_Rect{1800, 100, 1280, 420},
         0,
         true,
         {full_hd, side},
         none,
         {1920, 302, 1280, 420},
         "centred"},
        {"kept where a screen was",
         SDL_Rect{2000, 100, 1280, 420},
         0,
         true,
         {full_hd},
         none,
         {320, 330, 1280, 420},
         "centred"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const front::Placement p =
            front::PlaceWindow(c.kept, c.scale, c.hints, c.desktops, c.frame);
        EXPECT_EQ(p.rect.x, c.want.x);
        EXPECT_EQ(p.rect.y, c.want.y);
        EXPECT_EQ(p.rect.w, c.want.w);
        EXPECT_EQ(p.rect.h, c.want.h);
        if (c.note) {
            EXPECT_NE(p.note.find(c.note), std::string::npos) << p.note;
            EXPECT_EQ(p.note.find('\n'), std::string::npos) << p.note;
        } else {
            EXPECT_EQ(p.note, "");
        }
    }
}

TEST(FitScreenTest, FunctionKeyLabelsOfTheKeyBar) {
    struct Case {
        int x, y, key;
    } cases[] = {
        {31, 190, 1},  {88, 199, 1},  {89, 195, 0},  {91, 195, 2},   {151, 195, 3},
        {208, 195, 3}, {275, 195, 5}, {519, 195, 9}, {636, 195, 10}, {637, 195, 0},
        {30, 195, 0},  {40, 189, 0},  {40, 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_EQ(front::FunctionKeyAt(c.x, c.y), c.key);
    }
}

front::WindowOptions OptionsFor(const std::string& folder, bool advance_clock = false) {
    front::WindowOptions options;
    options.shot_folder = folder;
    options.advance_clock = advance_clock;
    options.geometry_file = folder + "/window.txt";
    return options;
}

// The window on SDL's offscreen driver, which has no display but keeps a
// clipboard of its own; events are put on SDL's queue as a display would.
class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        img_ = machine::CreateAnonymous(machine::Config{});
        machine::Use(img_);
        char tmpl[] = "/tmp/window_test.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        std::string error;
        window_ = front::Window::Open(*img_, OptionsFor(dir_.string()), &error);
        ASSERT_NE(window_, nullptr) << error;
    }
    void TearDown() override {
        window_.reset();
        machine::DestroyAnonymous(img_);
        fs::remove_all(dir_);
        unsetenv("SDL_VIDEODRIVER");
    }

    static void KeyDown(SDL_Keycode sym, uint16_t mod = KMOD_NONE, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        e.key.keysym.mod = mod;
        e.key.repeat = repeat;
        SDL_PushEvent(&e);
    }
    static void Text(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        SDL_PushEvent(&e);
    }

    std::vector<uint16_t> Ring() {
        std::vector<uint16_t> codes;
        uint16_t code;
        while (machine::TakeKey(*img_, &code))
            codes.push_back(code);
        return codes;
    }

    // The palmtop's clipboard as the edit field fills it.
    static void PalmtopCopies(const std::string& bytes) {
        auto arg = [](const void* p) { return reinterpret_cast<uintptr_t>(p); };
        ASSERT_EQ(pc::SysMgr(0x4701, {}), 0);
        pc::SysMgr(0x4703, {arg("IhEdit")});
        pc::SysMgr(0x4705, {arg("TEXT")});
        pc::SysMgr(0x4709, {arg(bytes.data()), bytes.size()});
        pc::SysMgr(0x4706, {});
        pc::SysMgr(0x4702, {});
    }
    static std::string PalmtopClipboard() {
        auto arg = [](const void* p) { return reinterpret_cast<uintptr_t>(p); };
        uint16_t index = 0, length = 0;
        char buf[256] = {};
        EXPECT_EQ(pc::SysMgr(0x4701, {}), 0);
        if (pc::SysMgr(0x4708, {arg("TEXT"), arg(&index), arg(&length)}) == 0)
            pc::SysMgr(0x470A, {index, 0, arg(buf), std::min<uintptr_t>(length, sizeof buf - 1)});
        pc::SysMgr(0x4702, {});
        return buf;
    }

    machine::Image* img_ = nullptr;
    fs::path dir_;
    std::unique_ptr<front::Window> window_;
};

TEST_F(WindowTest, KeysReachTheKeyboardBufferOnce) {
    KeyDown(SDLK_F1);
    KeyDown(SDLK_a); // types: its code comes with the text
    Text("a");
    KeyDown(SDLK_a, KMOD_LCTRL); // has a code: the text some hosts add is dropped
    Text("a");
    KeyDown(SDLK_F11);
    KeyDown(SDLK_LSHIFT, KMOD_LSHIFT); // nothing
    KeyDown(SDLK_1, KMOD_LSHIFT);
    Text("!");
    ASSERT_TRUE(window_->Step(0));
    EXPECT_EQ(Ring(), (std::vector<uint16_t>{0x3B00, 0x1E61, 0x1E01, 0xC800, 0x0221}));
}

// The BIOS's shift state follows the modifiers as keys go down and up: a
// lone Shift held, then Ctrl+Alt, then everything let go.
TEST_F(WindowTest, ShiftStateFollowsTheHeldKeys) {
    auto state = [&] { return img_->low[machine::kBiosSeg * 16 + machine::bda::kShiftFlags]; };
    KeyDown(SDLK_LSHIFT, KMOD_LSHIFT);
    window_->Step(0);
    EXPECT_EQ(state(), 0x02);
    KeyDown(SDLK_LALT, KMOD_LCTRL | KMOD_LALT);
    window_->Step(0);
    EXPECT_EQ(state(), 0x0C);
    SDL_Event up{};
    up.type = SDL_KEYUP;
    up.key.keysym.sym = SDLK_LALT;
    up.key.keysym.mod = KMOD_NONE;
    SDL_PushEvent(&up);
    window_->Step(0);
    EXPECT_EQ(state(), 0x00);
}

TEST_F(WindowTest, HeldKeysRepeat) {
    KeyDown(SDLK_DOWN);
    KeyDown(SDLK_DOWN, KMOD_NONE, true);
    KeyDown(SDLK_DOWN, KMOD_NONE, true);
    KeyDown(SDLK_x);
    Text("x");
    Text("x"); // the host repeats text too
    window_->Step(0);
    EXPECT_EQ(Ring(), (std::vector<uint16_t>{0x5000, 0x5000, 0x5000, 0x2D78, 0x2D78}));
}

// Ctrl+Pause is the keyboard's break: the keys typed before it are gone,
// its 0000h and DOS's flag are there; held, it breaks once.
TEST_F(WindowTest, CtrlPauseBreaksOnce) {
    KeyDown(SDLK_F1);
    KeyDown(SDLK_PAUSE, KMOD_LCTRL);
    KeyDown(SDLK_F2);
    KeyDown(SDLK_PAUSE, KMOD_LCTRL, true);
    ASSERT_TRUE(window_->Step(0));
    EXPECT_EQ(Ring(), (std::vector<uint16_t>{0x0000, 0x3C00}));
    EXPECT_EQ(img_->ctrl_break, 1u);
    EXPECT_EQ(pc::PeekB(0x40, 0x71) & 0x80, 0x80);
}

// With a fixed clock, as in a key script, each key moves it on a second.
TEST_F(WindowTest, FixedClockMovesOnWithEachKey) {
    std::string error;
    window_.reset();
    window_ = front::Window::Open(*img_, OptionsFor(dir_.string(), true), &error);
    ASSERT_NE(window_, nullptr) << error;
    img_->fixed_clock = 1000;
    KeyDown(SDLK_F1);
    KeyDown(SDLK_b);
    Text("b");
    KeyDown(SDLK_LSHIFT, KMOD_LSHIFT); // no key, no second
    window_->Step(0);
    EXPECT_EQ(img_->fixed_clock, 1002);
}

TEST_F(WindowTest, PalmtopCopyReachesTheHost) {
    SDL_SetClipboardText("old");
    PalmtopCopies("K\x84se\r\nBrot"); // code page 437: a umlaut
    window_->Step(0);
    char* host = SDL_GetClipboardText();
    EXPECT_STREQ(host, "K\xC3\xA4se\nBrot");
    SDL_free(host);
    // The host's own notice of the change does not come back as a new copy.
    SDL_Event e{};
    e.type = SDL_CLIPBOARDUPDATE;
    SDL_PushEvent(&e);
    uint32_t serial = img_->clip.serial;
    window_->Step(0);
    EXPECT_EQ(img_->clip.serial, serial);
}

TEST_F(WindowTest, HostCopyIsWhatThePalmtopPastes) {
    SDL_SetClipboardText("caf\xC3\xA9\n"); // one line with its line end
    KeyDown(SDLK_INSERT, KMOD_LSHIFT);     // the paste key
    window_->Step(0);
    EXPECT_EQ(Ring(), (std::vector<uint16_t>{0xD600}));
    EXPECT_EQ(PalmtopClipboard(), "caf\x82");

    SDL_SetClipboardText("one\ntwo");
    SDL_Event e{};
    e.type = SDL_CLIPBOARDUPDATE;
    SDL_PushEvent(&e);
    window_->Step(0);
    EXPECT_EQ(PalmtopClipboard(), "one\r\ntwo");
}

TEST_F(WindowTest, HostCopyWaitsWhileAProgramHoldsTheClipboard) {
    // Another process has the clipboard open: the window's offer is refused
    // and made again at the next paste.
    pid_t child = fork();
    if (child == 0) {
        pc::SysMgr(0x4701, {});
        pause();
        _exit(0);
    }
    while (img_->clip.open_by != child)
        usleep(1000);
    SDL_SetClipboardText("later");
    KeyDown(SDLK_INSERT, KMOD_LSHIFT);
    window_->Step(0);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    KeyDown(SDLK_INSERT, KMOD_LSHIFT);
    window_->Step(0);
    EXPECT_EQ(PalmtopClipboard(), "later");
}

TEST_F(WindowTest, TitleNamesTheProgramAndTheScreen) {
    window_->Step(0);
    EXPECT_EQ(window_->Title(), "COMMAND.COM - palmtop - CGA 80x25");
    pc::Regs r;
    r.ax = 0x0002; // int 10h: black-and-white text
    pc::Int86(0x10, r);
    r.ax = 0xD080; // zoom 64 x 18
    pc::Int86(0x10, r);
    window_->Running("KESTREL.EXE");
    window_->Step(0);
    EXPECT_EQ(window_->Title(), "KESTREL.EXE - palmtop - b/w 64x18");
}

// A click at a point of the palmtop's screen, in window coordinates.
void ClickAt(SDL_Window* window, int x, int y) {
    int w, h;
    SDL_GetWindowSize(window, &w, &h);
    const front::Layout layout = front::FitScreen(w, h, true);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = layout.display.x + x * layout.scale + layout.scale / 2;
    e.button.y = layout.display.y + y * layout.scale + layout.scale / 2;
    SDL_PushEvent(&e);
}

TEST_F(WindowTest, AClickOnAKeyBarLabelPressesItsKey) {
    SDL_Window* window = window_->sdl_window();
    // Text mode has no key bar: a click there is nothing.
    ClickAt(window, 160, 195);
    window_->Step(0);
    EXPECT_EQ(Ring(), std::vector<uint16_t>{});
    // The launcher's screen: the bar's labels are dark boxes on rows 190-199.
    img_->low[machine::kBiosSeg * 16 + machine::bda::kVideoMode] = machine::kVideoGraphics;
    for (int y = 190; y < 200; ++y)
        for (int x = 0; x < 640; ++x)
            if (front::FunctionKeyAt(x, y)) img_->plane.rows[y][x >> 3] |= 0x80 >> (x & 7);
    ClickAt(window, 160, 195); // F3
    ClickAt(window, 600, 190); // F10
    ClickAt(window, 89, 195);  // between two labels
    ClickAt(window, 160, 150); // above the bar
    window_->Step(0);
    EXPECT_EQ(Ring(), (std::vector<uint16_t>{0x3D00, 0x4400}));
    // A program that drew over the bar has no labels to click.
    std::memset(img_->plane.rows[199], 0, sizeof img_->plane.rows[199]);
    ClickAt(window, 160, 195);
    window_->Step(0);
    EXPECT_EQ(Ring(), std::vector<uint16_t>{});
}

TEST_F(WindowTest, TheHintLineGoesAndComesWithItsKey) {
    SDL_Window* window = window_->sdl_window();
    int w, h;
    SDL_GetWindowSize(window, &w, &h);
    ASSERT_EQ(w % 640, 0);
    const int scale = w / 640;
    EXPECT_EQ(h, 210 * scale);
    KeyDown(SDLK_F11, KMOD_LSHIFT);
    window_->Step(0);
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(h, 200 * scale);
    EXPECT_EQ(Ring(), std::vector<uint16_t>{}); // the palmtop gets no key
    KeyDown(SDLK_F11, KMOD_LSHIFT);
    window_->Step(0);
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(h, 210 * scale);
}

// The offscreen display is 1024 x 768.
TEST_F(WindowTest, SizeAndPlaceAreKeptForTheNextRun) {
    SDL_Window* window = window_->sdl_window();
    SDL_SetWindowSize(window, 900, 330);
    SDL_SetWindowPosition(window, 40, 30);
    window_->Step(10);
    window_.reset();
    std::ifstream kept(dir_ / "window.txt");
    int x, y, w, h;
    ASSERT_TRUE(kept >> x >> y >> w >> h);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 30);
    EXPECT_EQ(w, 900);
    EXPECT_EQ(h, 330);
    std::string error;
    window_ = front::Window::Open(*img_, OptionsFor(dir_.string()), &error);
    ASSERT_NE(window_, nullptr) << error;
    SDL_GetWindowPosition(window_->sdl_window(), &x, &y);
    SDL_GetWindowSize(window_->sdl_window(), &w, &h);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 30);
    EXPECT_EQ(w, 900);
    EXPECT_EQ(h, 330);
    // --scale wins over the size kept.
    window_.reset();
    front::WindowOptions options = OptionsFor(dir_.string());
    options.scale = 1;
    window_ = front::Window::Open(*img_, options, &error);
    ASSERT_NE(window_, nullptr) << error;
    SDL_GetWindowSize(window_->sdl_window(), &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 210);
}

TEST_F(WindowTest, ScreenshotKeySavesTheScreenInTheFolder) {
    img_->text.cells[3][5] = 0x0741;
    KeyDown(SDLK_PRINTSCREEN);
    window_->Step(0);
    std::vector<fs::path> shots;
    for (const auto& entry : fs::directory_iterator(dir_))
        shots.push_back(entry.path());
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].extension(), ".png");
    EXPECT_NE(window_->Title().find(shots[0].string()), std::string::npos) << window_->Title();

    const GreyPng png = ReadGreyPng(shots[0]);
    ASSERT_FALSE(png.grey.empty());
    ASSERT_EQ(png.width, 640);
    ASSERT_EQ(png.height, 200);
    gfx::Plane want;
    front::RenderScreen(*img_, false, &want);
    int differ = 0, dark = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 640; ++x) {
            bool d = png.Dark(x, y);
            dark += d;
            differ += d != ((want.rows[y][x >> 3] & (0x80 >> (x & 7))) != 0);
        }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(dark, 0);

    KeyDown(SDLK_PRINTSCREEN); // a second one in the same second gets its own name
    window_->Step(0);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

TEST_F(WindowTest, ClosingEndsTheRun) {
    EXPECT_TRUE(window_->Step(0));
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    EXPECT_FALSE(window_->Step(0));
}

TEST(WindowOpenTest, NoDisplayNamesTheHeadlessRun) {
    machine::Image* img = machine::CreateAnonymous(machine::Config{});
    machine::Use(img);
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("WAYLAND_DISPLAY");
    for (const char* display : {static_cast<const char*>(nullptr), ":nowhere"}) {
        SCOPED_TRACE(display ? display : "no DISPLAY");
        if (display)
            setenv("DISPLAY", display, 1);
        else
            unsetenv("DISPLAY");
        std::string error;
        EXPECT_EQ(front::Window::Open(*img, OptionsFor("/nowhere"), &error), nullptr);
        EXPECT_NE(error.find("--headless"), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    machine::DestroyAnonymous(img);
}

} // namespace
