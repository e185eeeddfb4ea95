#include "platform/front/window.h"

#include "platform/front/pc_keyboard.h"
#include "platform/front/screen.h"
#include "platform/front/screenshot.h"
#include "platform/machine/keyboard.h"

#include <sys/stat.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/gfx/fonts.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

namespace front {
namespace {

// The LCD's light background and dark pixels, and a darker frame around
// the display, where the hint line is drawn in the LCD's light colour.
constexpr uint32_t Argb(const uint8_t (&rgb)[3]) {
    return 0xFF000000u | uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
}
constexpr uint32_t kLight = Argb(kLcd.light), kDark = Argb(kLcd.dark);
// The display's grey levels, from the light background to the dark ink.
constexpr uint32_t Grey(int level) {
    uint32_t argb = 0xFF000000u;
    for (int c = 0; c < 3; ++c)
        argb |= static_cast<uint32_t>(kLcd.light[c] +
                                      (kLcd.dark[c] - kLcd.light[c]) * level / (kShades - 1))
                << (16 - 8 * c);
    return argb;
}
constexpr uint32_t kGreys[kShades] = {Grey(0), Grey(1), Grey(2), Grey(3)};
static_assert(kGreys[0] == kLight && kGreys[kShades - 1] == kDark);
constexpr uint8_t kFrame[3] = {0x5C, 0x62, 0x58};

// The screenshot key named is Shift+F12: desktops (openbox, GNOME) take
// PrintScreen for themselves, so it may never reach the window.
constexpr char kHintText[] =
    "F11 Menu  F12 Zoom  Alt+Enter Fullscreen  Shift+F12 Screenshot  Shift+F11 Hide";
static_assert(sizeof kHintText - 1 <= gfx::kWidth / 8, "the hints fit one line of 8x8 cells");

// The key bar of the palmtop's screen frame: ten labels on rows 190 to 199,
// 58 pixels wide, in groups of four, four and two.
constexpr int kBarTop = 190, kBarBottom = 199, kLabelWidth = 58;
constexpr int kLabelLeft[10] = {31, 91, 151, 211, 275, 335, 395, 455, 519, 579};
static_assert(kLabelLeft[9] + kLabelWidth <= gfx::kWidth);

constexpr uint32_t kBlinkMs = 270;   // the text cursor's half period
constexpr uint32_t kNoticeMs = 6000; // how long the title shows a notice
constexpr uint16_t kPasteKey = 0xD600;

// SDL and the drivers it loads keep what they allocate at start-up for the
// life of the process; a leak check of our own code leaves those out.
struct DriverStartUp {
#if defined(__SANITIZE_ADDRESS__)
    DriverStartUp() {
        __lsan_disable();
    }
    ~DriverStartUp() {
        __lsan_enable();
    }
#endif
};

int Rows(bool hints) {
    return gfx::kHeight + (hints ? kHintRows : 0);
}

// The window's size and place from an earlier run: "X Y W H", or none.
std::optional<SDL_Rect> ReadGeometry(const std::string& file) {
    if (file.empty()) return std::nullopt;
    std::FILE* f = std::fopen(file.c_str(), "r");
    if (!f) return std::nullopt;
    SDL_Rect r;
    const bool read = std::fscanf(f, "%d %d %d %d", &r.x, &r.y, &r.w, &r.h) == 4;
    std::fclose(f);
    if (!read || r.w < gfx::kWidth || r.h < gfx::kHeight || r.w > 1 << 15 || r.h > 1 << 15)
        return std::nullopt;
    return r;
}

void WriteGeometry(const std::string& file, const SDL_Rect& r) {
    if (file.empty() || r.w <= 0) return;
    const std::string fresh = file + ".new";
    std::FILE* f = std::fopen(fresh.c_str(), "w");
    if (!f) return;
    const bool written = std::fprintf(f, "%d %d %d %d\n", r.x, r.y, r.w, r.h) > 0;
    if (std::fclose(f) == 0 && written) std::rename(fresh.c_str(), file.c_str());
}

// The hint line's pixels in the 8 x 8 font, light on the frame's colour.
void DrawHints(SDL_Texture* texture) {
    const gfx::Font* font = gfx::FindFont(0x0808);
    void* pixels;
    int pitch;
    if (!font || SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return;
    const int left = (gfx::kWidth - 8 * static_cast<int>(sizeof kHintText - 1)) / 2;
    for (int y = 0; y < kHintRows; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
        for (int x = 0; x < gfx::kWidth; ++x) {
            const int cell = (x - left) / 8, gy = y - 1;
            bool on = false;
            if (x >= left && cell < static_cast<int>(sizeof kHintText - 1) && gy >= 0 && gy < 8) {
                const auto c = static_cast<unsigned char>(kHintText[cell]);
                on = font->rows[c * font->height + gy] & (0x8000 >> ((x - left) % 8));
            }
            row[x] = on ? kLight : Argb(kFrame);
        }
    }
    SDL_UnlockTexture(texture);
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// palmtop-YYYYMMDD-HHMMSS.png, numbered when several come in one second.
std::string ShotPath(const std::string& folder) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string base = folder + "/palmtop-" + stamp;
    std::string path = base + ".png";
    for (int n = 2; Exists(path); ++n)
        path = base + "-" + std::to_string(n) + ".png";
    return path;
}

// The X display and window of an SDL window on X; none elsewhere.
struct XWindow {
    ::Display* display = nullptr;
    ::Window window = 0;
};
XWindow XWindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    return {info.info.x11.display, info.info.x11.window};
}

// Whether the X display's window manager names `feature` in _NET_SUPPORTED;
// never without a manager.
bool ManagerSupports(::Display* x, const char* feature) {
    const Atom supported = XInternAtom(x, "_NET_SUPPORTED", True);
    const Atom wanted = XInternAtom(x, feature, True);
    if (supported == 0 || wanted == 0) return false;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(x, DefaultRootWindow(x), supported, 0, 4096, False, XA_ATOM, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i)
            found = atoms[i] == wanted;
    }
    if (data) XFree(data);
    return found;
}

// Whether the display's window manager puts windows in full screen: on X,
// a manager that says so; elsewhere, always.
bool ManagerHasFullScreen(SDL_Window* window) {
    const XWindow x = XWindowOf(window);
    return !x.display || ManagerSupports(x.display, "_NET_WM_STATE_FULLSCREEN");
}

// The frame the window manager will put around the window, asked before
// the window is shown (EWMH's _NET_REQUEST_FRAME_EXTENTS); none without a
// manager, or one that does not answer within a tenth of a second.
Frame FrameOf(SDL_Window* window) {
    const XWindow x = XWindowOf(window);
    if (!x.display || !ManagerSupports(x.display, "_NET_REQUEST_FRAME_EXTENTS")) return {};
    const Atom extents = XInternAtom(x.display, "_NET_FRAME_EXTENTS", False);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = x.window;
    e.xclient.message_type = XInternAtom(x.display, "_NET_REQUEST_FRAME_EXTENTS", False);
    e.xclient.format = 32;
    XSendEvent(x.display, DefaultRootWindow(x.display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(x.display);
    Frame frame;
    for (int wait = 0; wait < 100; ++wait) {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        bool got = false;
        if (XGetWindowProperty(x.display, x.window, extents, 0, 4, False, XA_CARDINAL, &type,
                               &format, &count, &after, &data) == Success &&
            data && format == 32 && count == 4) {
            const auto* sides = reinterpret_cast<const long*>(data);
            frame = {static_cast<int>(sides[0]), static_cast<int>(sides[1]),
                     static_cast<int>(sides[2]), static_cast<int>(sides[3])};
            got = true;
        }
        if (data) XFree(data);
        if (got) break;
        SDL_Delay(1);
    }
    return frame;
}

std::string Size(const SDL_Rect& r) {
    return std::to_string(r.w) + " x " + std::to_string(r.h);
}
std::string SizeAndPlace(const SDL_Rect& r) {
    return Size(r) + " at " + std::to_string(r.x) + ", " + std::to_string(r.y);
}

// Whether `inner` lies wholly inside `outer`.
bool Inside(const SDL_Rect& inner, const SDL_Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// The window, its renderer and the textures of the display and the hint
// line, or a reason.
bool OpenSdl(const WindowOptions& options, SDL_Window** window, SDL_Renderer** renderer,
             SDL_Texture** texture, SDL_Texture** hints, std::string* error) {
    [[maybe_unused]] DriverStartUp start_up;
    const bool asked = SDL_getenv("SDL_VIDEODRIVER") != nullptr;
    const bool x11 = SDL_getenv("DISPLAY") != nullptr, wayland = SDL_getenv("WAYLAND_DISPLAY");
    if (!asked && !x11 && !wayland) {
        *error = "no display available (neither DISPLAY nor WAYLAND_DISPLAY is set); run with "
                 "--headless";
        return false;
    }
    // Only the display the environment names: the others would only add
    // their own complaints to ours.
    if (!asked) SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland && !x11 ? "wayland" : "x11");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *error = std::string("no display available (") + SDL_GetError() + "); run with --headless";
        return false;
    }
    std::vector<SDL_Rect> desktops;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i)
        if (SDL_Rect usable; SDL_GetDisplayUsableBounds(i, &usable) == 0)
            desktops.push_back(usable);
    if (desktops.empty()) desktops.push_back({0, 0, 2 * gfx::kWidth, 2 * Rows(options.hints)});
    // Made hidden first, with its renderer (which may make the window anew),
    // to learn the frame it will have before it is placed and shown.
    *window = SDL_CreateWindow("palmtop", 0, 0, gfx::kWidth, Rows(options.hints),
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (*window) {
        *renderer = SDL_CreateRenderer(*window, -1, SDL_RENDERER_ACCELERATED);
        if (!*renderer) *renderer = SDL_CreateRenderer(*window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (*renderer) {
        *texture = SDL_CreateTexture(*renderer, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, gfx::kWidth, gfx::kHeight);
        *hints = SDL_CreateTexture(*renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   gfx::kWidth, kHintRows);
    }
    if (!*texture || !*hints) {
        *error = std::string("cannot open a window (") + SDL_GetError() + "); run with --headless";
        if (*texture) SDL_DestroyTexture(*texture);
        if (*renderer) SDL_DestroyRenderer(*renderer);
        if (*window) SDL_DestroyWindow(*window);
        SDL_Quit();
        return false;
    }
    // The size and place of the last run, unless a scale is asked for. A
    // window manager puts the top left corner of its frame where a new
    // window asks to be (ICCCM's NorthWest gravity): the window asks for the
    // place of its frame, so that its inside opens where the last run kept
    // it, and does not walk down the desktop by a title bar at every start.
    const Frame frame = FrameOf(*window);
    const Placement place =
        PlaceWindow(options.scale > 0 ? std::nullopt : ReadGeometry(options.geometry_file),
                    options.scale, options.hints, desktops, frame);
    if (!place.note.empty()) std::fprintf(stderr, "palmtop: %s\n", place.note.c_str());
    SDL_SetWindowSize(*window, place.rect.w, place.rect.h);
    SDL_SetWindowPosition(*window, place.rect.x - frame.left, place.rect.y - frame.top);
    SDL_SetWindowMinimumSize(*window, gfx::kWidth, gfx::kHeight);
    SDL_ShowWindow(*window);
    DrawHints(*hints);
    SDL_StartTextInput();
    // The graphics driver sets itself up at the first frame.
    SDL_RenderCopy(*renderer, *texture, nullptr, nullptr);
    SDL_RenderPresent(*renderer);
    return true;
}

} // namespace

Layout FitScreen(int output_w, int output_h, bool hints) {
    const int rows = Rows(hints);
    const int scale = std::max(1, std::min(output_w / gfx::kWidth, output_h / rows));
    const int w = gfx::kWidth * scale, x = (output_w - w) / 2, y = (output_h - rows * scale) / 2;
    return Layout{
        scale, SDL_Rect{x, y, w, gfx::kHeight * scale},
        SDL_Rect{x, y + gfx::kHeight * scale, hints ? w : 0, hints ? kHintRows * scale : 0}};
}

int StartScale(int usable_w, int usable_h, bool hints) {
    return FitScreen(usable_w, usable_h, hints).scale;
}

Placement PlaceWindow(const std::optional<SDL_Rect>& kept, int scale, bool hints,
                      const std::vector<SDL_Rect>& desktops, const Frame& frame) {
    assert(!desktops.empty());
    const int rows = Rows(hints), across = frame.left + frame.right,
              down = frame.top + frame.bottom;
    // The window with its frame, centred on the desktop.
    auto centred = [&](int w, int h, const SDL_Rect& desktop) {
        return SDL_Rect{desktop.x + (desktop.w - w - across) / 2 + frame.left,
                        desktop.y + (desktop.h - h - down) / 2 + frame.top, w, h};
    };
    auto fits = [&](const SDL_Rect& desktop) {
        return StartScale(desktop.w - across, desktop.h - down, hints);
    };
    auto at_scale = [&](int n, const SDL_Rect& desktop) {
        return centred(gfx::kWidth * n, rows * n, desktop);
    };
    const SDL_Rect& primary = desktops.front();
    if (scale > 0) {
        const int most = fits(primary);
        if (scale <= most) return {at_scale(scale, primary), ""};
        return {at_scale(most, primary),
                "--scale " + std::to_string(scale) + " does not fit the desktop (" + Size(primary) +
                    "); the window opens at scale " + std::to_string(most) + ", centred"};
    }
    if (!kept) return {at_scale(fits(primary), primary), ""};
    const SDL_Rect outer{kept->x - frame.left, kept->y - frame.top, kept->w + across,
                         kept->h + down};
    for (const SDL_Rect& desktop : desktops)
        if (Inside(outer, desktop)) return {*kept, ""};
    // Off every desktop of this start (a screen gone, a smaller one, a size
    // from a larger scale): inside the one under its middle, or the primary.
    const SDL_Point middle{kept->x + kept->w / 2, kept->y + kept->h / 2};
    const SDL_Rect* desktop = &primary;
    for (const SDL_Rect& d : desktops)
        if (SDL_PointInRect(&middle, &d)) desktop = &d;
    const std::string was = "the window's size and place of the last run (" + SizeAndPlace(*kept) +
                            ") do not fit the desktop (" + SizeAndPlace(*desktop) + "); ";
    if (outer.w <= desktop->w && outer.h <= desktop->h)
        return {centred(kept->w, kept->h, *desktop), was + "it opens centred"};
    const int n = fits(*desktop);
    return {at_scale(n, *desktop), was + "it opens at scale " + std::to_string(n) + ", centred"};
}

int FunctionKeyAt(int x, int y) {
    if (y < kBarTop || y > kBarBottom) return 0;
    for (int i = 0; i < 10; ++i)
        if (x >= kLabelLeft[i] && x < kLabelLeft[i] + kLabelWidth) return i + 1;
    return 0;
}

std::unique_ptr<Window> Window::Open(machine::Image& image, const WindowOptions& options,
                                     std::string* error) {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture *texture = nullptr, *hints = nullptr;
    if (!OpenSdl(options, &window, &renderer, &texture, &hints, error)) return nullptr;
    return std::unique_ptr<Window>(new Window(image, options, window, renderer, texture, hints));
}

Window::Window(machine::Image& image, const WindowOptions& options, SDL_Window* window,
               SDL_Renderer* renderer, SDL_Texture* texture, SDL_Texture* hints)
    : image_(image), options_(options), window_(window), renderer_(renderer), texture_(texture),
      hints_texture_(hints), clipboard_(image), opened_ms_(SDL_GetTicks()),
      beeps_heard_(__atomic_load_n(&image.beeps, __ATOMIC_RELAXED)) {
    KeepGeometry();
    Show(true);
    UpdateTitle();
}

Window::~Window() {
    WriteGeometry(options_.geometry_file, windowed_);
    if (const char* log = std::getenv("PALMTOP_FRAME_LOG"))
        if (FILE* f = std::fopen(log, "w")) {
            std::fprintf(f, "%llu frames in %u ms\n", static_cast<unsigned long long>(frames_),
                         SDL_GetTicks() - opened_ms_);
            std::fclose(f);
        }
    SDL_StopTextInput();
    SDL_DestroyTexture(hints_texture_);
    SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
}

bool Window::Step(int wait_ms) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, wait_ms)) {
        Handle(event);
        while (SDL_PollEvent(&event))
            Handle(event);
    }
    if (std::optional<std::string> text = clipboard_.TakePalmtopText())
        SDL_SetClipboardText(text->c_str());
    Show(false);
    UpdateTitle();
    if (const uint32_t beeps = __atomic_load_n(&image_.beeps, __ATOMIC_RELAXED);
        beeps != beeps_heard_) {
        beeps_heard_ = beeps;
        beeper_.Sound(image_.ctl_regs[machine::reg::kVolume]);
    }
    const bool asked = close_asked_;
    close_asked_ = false;
    return !asked;
}

void Window::Handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: close_asked_ = true; break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: close_asked_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: PasteFromHost(); break;
        case SDL_WINDOWEVENT_MOVED: KeepGeometry(); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            KeepGeometry();
            Show(true);
            break;
        case SDL_WINDOWEVENT_EXPOSED: Show(true); break;
        default: break;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) Click(event.button.x, event.button.y);
        break;
    case SDL_CLIPBOARDUPDATE: PasteFromHost(); break;
    case SDL_KEYUP: {
        const ShiftState s = ShiftStateOf(event.key.keysym.mod);
        machine::SetShiftState(image_, s.flags, s.right);
        break;
    }
    case SDL_KEYDOWN: {
        const SDL_Keysym& k = event.key.keysym;
        // Programs see Shift, Ctrl, Alt and the locks as the keys are held.
        const ShiftState s = ShiftStateOf(k.mod);
        machine::SetShiftState(image_, s.flags, s.right);
        const HostKey key = MapKeyDown(k.sym, k.scancode, k.mod);
        take_text_ = key.kind == HostKey::Kind::Text;
        if (key.kind == HostKey::Kind::Key) {
            // The palmtop pastes what the host copied last, even where the
            // host tells no one about a new copy.
            if (key.code == kPasteKey) PasteFromHost();
            Push(key.code);
        } else if (!event.key.repeat) {
            if (key.kind == HostKey::Kind::Break) Break();
            if (key.kind == HostKey::Kind::Screenshot) SaveScreenshot();
            if (key.kind == HostKey::Kind::FullScreen) ToggleFullScreen();
            if (key.kind == HostKey::Kind::Hints) ToggleHints();
        }
        break;
    }
    case SDL_TEXTINPUT:
        if (take_text_)
            for (uint16_t code : MapText(event.text.text))
                Push(code);
        break;
    default: break;
    }
}

// A full keyboard buffer drops the key, as the BIOS does (with a beep). The
// program that takes the key sees the clock already moved on.
void Window::Push(uint16_t code) {
    if (options_.advance_clock) ++image_.fixed_clock;
    if (!machine::PushKey(image_, code) && options_.advance_clock) --image_.fixed_clock;
}

// Ctrl+Break, which a held key does not repeat; as a key, it moves the
// clock on.
void Window::Break() {
    if (options_.advance_clock) ++image_.fixed_clock;
    machine::CtrlBreak(image_);
}

// A click on a label of the key bar presses its function key, while the
// screen shows the bar: in graphics mode, the label's box dark at both ends
// of its bottom row.
void Window::Click(int window_x, int window_y) {
    int out_w, out_h, win_w, win_h;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    SDL_GetWindowSize(window_, &win_w, &win_h);
    if (win_w <= 0 || win_h <= 0) return;
    const Layout layout = FitScreen(out_w, out_h, options_.hints);
    const int ox = window_x * out_w / win_w, oy = window_y * out_h / win_h;
    if (ox < layout.display.x || oy < layout.display.y) return;
    const int x = (ox - layout.display.x) / layout.scale,
              y = (oy - layout.display.y) / layout.scale;
    const int key = FunctionKeyAt(x, y);
    if (key == 0 ||
        image_.low[machine::kBiosSeg * 16 + machine::bda::kVideoMode] != machine::kVideoGraphics)
        return;
    const int left = kLabelLeft[key - 1];
    auto dark = [&](int px, int py) { return image_.plane.rows[py][px >> 3] & (0x80 >> (px & 7)); };
    if (!dark(left, kBarBottom) || !dark(left + kLabelWidth - 1, kBarBottom)) return;
    Push(static_cast<uint16_t>((0x3B + key - 1) << 8));
}

// Full screen is the window manager's; on an X display whose manager has
// none (or that has no manager) the window itself covers the display,
// without its frame.
void Window::ToggleFullScreen() {
    full_screen_ = !full_screen_;
    if (full_screen_) by_hand_ = !ManagerHasFullScreen(window_);
    if (!by_hand_) {
        SDL_SetWindowFullscreen(window_, full_screen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    } else if (full_screen_) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &bounds) != 0) return;
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
    } else {
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    }
    Show(true);
}

// Out of full screen the window takes the height of its scale with or
// without the hint line.
void Window::ToggleHints() {
    options_.hints = !options_.hints;
    if (!full_screen_) {
        int w, h;
        SDL_GetWindowSize(window_, &w, &h);
        const int scale = std::max(1, w / gfx::kWidth);
        SDL_SetWindowSize(window_, w, Rows(options_.hints) * scale);
    }
    Show(true);
}

void Window::KeepGeometry() {
    if (full_screen_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN)) return;
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
}

void Window::PasteFromHost() {
    if (!SDL_HasClipboardText()) return;
    char* text = SDL_GetClipboardText();
    clipboard_.OfferHostText(text);
    SDL_free(text);
}

void Window::Show(bool force) {
    Source now{};
    now.video_mode = image_.low[machine::kBiosSeg * 16 + machine::bda::kVideoMode];
    now.zoom = image_.low[machine::kBiosSeg * 16 + machine::bda::kZoom];
    now.cursor = SDL_GetTicks() / kBlinkMs % 2 == 0;
    const bool graphics = machine::GraphicsMode(now.video_mode);
    if (graphics)
        now.plane = image_.plane;
    else
        now.text = image_.text;
    const bool changed =
        !shown_valid_ || now.video_mode != shown_.video_mode || now.zoom != shown_.zoom ||
        (graphics ? std::memcmp(&now.plane, &shown_.plane, sizeof now.plane) != 0
                  : now.cursor != shown_.cursor ||
                        std::memcmp(&now.text, &shown_.text, sizeof now.text) != 0);
    if (changed) {
        RenderShades(image_, now.cursor, &screen_);
        void* pixels;
        int pitch;
        if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
            for (int y = 0; y < gfx::kHeight; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
                for (int x = 0; x < gfx::kWidth; ++x)
                    row[x] = kGreys[screen_.px[y][x]];
            }
            SDL_UnlockTexture(texture_);
        }
        shown_ = now;
        shown_valid_ = true;
        ++frames_;
    }
    if (!changed && !force) return;
    int w, h;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    const Layout layout = FitScreen(w, h, options_.hints);
    SDL_SetRenderDrawColor(renderer_, kFrame[0], kFrame[1], kFrame[2], 0xFF);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &layout.display);
    if (options_.hints) SDL_RenderCopy(renderer_, hints_texture_, nullptr, &layout.hints);
    SDL_RenderPresent(renderer_);
}

void Window::Running(const std::string& program) {
    program_ = program;
}

bool Window::ConfirmSwitchOff(const std::string& program) {
    const std::string text = program + " is running and may hold work not yet saved.\n"
                                       "Switch the palmtop off all the same?";
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Keep on"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Switch off"},
    };
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_WARNING,
                                 window_,
                                 "Switch the palmtop off?",
                                 text.c_str(),
                                 2,
                                 buttons,
                                 nullptr};
    int chosen = 0;
    // Without a box (no display for it) the window stays: nothing is lost.
    if (SDL_ShowMessageBox(&box, &chosen) != 0) return false;
    return chosen == 1;
}

void Window::StaysOn(const std::string& why) {
    Notice(why);
}

void Window::Notice(const std::string& text) {
    notice_ = text;
    notice_until_ = SDL_GetTicks() + kNoticeMs;
    std::fprintf(stderr, "palmtop: %s\n", notice_.c_str());
}

void Window::UpdateTitle() {
    std::string title = program_ + " - palmtop - " + ScreenName(image_);
    if (options_.cpu_speed) title += " - " + std::to_string(options_.cpu_speed) + "x 7.9 MHz 80186";
    if (!notice_.empty() && SDL_GetTicks() < notice_until_) title += " - " + notice_;
    if (title == title_) return;
    title_ = title;
    SDL_SetWindowTitle(window_, title_.c_str());
}

void Window::SaveScreenshot() {
    const std::string path = ShotPath(options_.shot_folder);
    std::string error;
    Notice(SaveScreen(image_, path, &error, options_.shot_colours) ? "screenshot saved: " + path
                                                                   : error);
}

} // namespace front
