#include "platform/front/window.h"

#include "platform/front/pc_keyboard.h"
#include "platform/front/screen.h"
#include "platform/front/screenshot.h"
#include "platform/machine/keyboard.h"

#include <sys/stat.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace front {
namespace {

// The LCD's light background and dark pixels, and a darker frame around
// the display.
constexpr uint32_t kLight = 0xFFD4DCC4, kDark = 0xFF141C14;
constexpr uint8_t kFrame[3] = {0x5C, 0x62, 0x58};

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

// The largest whole scale whose window fits the desktop, with room left.
int StartScale() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 2;
    int scale = std::min(usable.w * 9 / 10 / gfx::kWidth, usable.h * 9 / 10 / gfx::kHeight);
    return std::clamp(scale, 1, 4);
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

// The window, its renderer and the display's texture, or a reason.
bool OpenSdl(SDL_Window** window, SDL_Renderer** renderer, SDL_Texture** texture,
             std::string* error) {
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
    const int scale = StartScale();
    *window = SDL_CreateWindow("palmtop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               gfx::kWidth * scale, gfx::kHeight * scale,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (*window) {
        *renderer = SDL_CreateRenderer(*window, -1, SDL_RENDERER_ACCELERATED);
        if (!*renderer) *renderer = SDL_CreateRenderer(*window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (*renderer)
        *texture = SDL_CreateTexture(*renderer, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, gfx::kWidth, gfx::kHeight);
    if (!*texture) {
        *error = std::string("cannot open a window (") + SDL_GetError() + "); run with --headless";
        if (*renderer) SDL_DestroyRenderer(*renderer);
        if (*window) SDL_DestroyWindow(*window);
        SDL_Quit();
        return false;
    }
    SDL_SetWindowMinimumSize(*window, gfx::kWidth, gfx::kHeight);
    SDL_StartTextInput();
    // The graphics driver sets itself up at the first frame.
    SDL_RenderCopy(*renderer, *texture, nullptr, nullptr);
    SDL_RenderPresent(*renderer);
    return true;
}

} // namespace

SDL_Rect FitDisplay(int output_w, int output_h) {
    const int scale = std::max(1, std::min(output_w / gfx::kWidth, output_h / gfx::kHeight));
    const int w = gfx::kWidth * scale, h = gfx::kHeight * scale;
    return SDL_Rect{(output_w - w) / 2, (output_h - h) / 2, w, h};
}

std::unique_ptr<Window> Window::Open(machine::Image& image, const WindowOptions& options,
                                     std::string* error) {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    if (!OpenSdl(&window, &renderer, &texture, error)) return nullptr;
    return std::unique_ptr<Window>(new Window(image, options, window, renderer, texture));
}

Window::Window(machine::Image& image, const WindowOptions& options, SDL_Window* window,
               SDL_Renderer* renderer, SDL_Texture* texture)
    : image_(image), options_(options), window_(window), renderer_(renderer), texture_(texture),
      clipboard_(image) {
    Show(true);
    UpdateTitle();
}

Window::~Window() {
    SDL_StopTextInput();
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
    return !closed_;
}

void Window::Handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: closed_ = true; break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: closed_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: PasteFromHost(); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED: Show(true); break;
        default: break;
        }
        break;
    case SDL_CLIPBOARDUPDATE: PasteFromHost(); break;
    case SDL_KEYDOWN: {
        const SDL_Keysym& k = event.key.keysym;
        const HostKey key = MapKeyDown(k.sym, k.scancode, k.mod);
        take_text_ = key.kind == HostKey::Kind::Text;
        if (key.kind == HostKey::Kind::Key) {
            // The palmtop pastes what the host copied last, even where the
            // host tells no one about a new copy.
            if (key.code == kPasteKey) PasteFromHost();
            Push(key.code);
        } else if (key.kind == HostKey::Kind::Screenshot && !event.key.repeat) {
            SaveScreenshot();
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
    const bool graphics = now.video_mode == machine::kVideoGraphics;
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
        gfx::Plane screen;
        RenderScreen(image_, now.cursor, &screen);
        void* pixels;
        int pitch;
        if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
            for (int y = 0; y < gfx::kHeight; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
                for (int x = 0; x < gfx::kWidth; ++x)
                    row[x] = screen.rows[y][x >> 3] & (0x80 >> (x & 7)) ? kDark : kLight;
            }
            SDL_UnlockTexture(texture_);
        }
        shown_ = now;
        shown_valid_ = true;
    }
    if (!changed && !force) return;
    int w, h;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    const SDL_Rect dest = FitDisplay(w, h);
    SDL_SetRenderDrawColor(renderer_, kFrame[0], kFrame[1], kFrame[2], 0xFF);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
    SDL_RenderPresent(renderer_);
}

void Window::UpdateTitle() {
    std::string title = "palmtop - " + ScreenName(image_);
    if (!notice_.empty() && SDL_GetTicks() < notice_until_) title += " - " + notice_;
    if (title == title_) return;
    title_ = title;
    SDL_SetWindowTitle(window_, title_.c_str());
}

void Window::SaveScreenshot() {
    const std::string path = ShotPath(options_.shot_folder);
    std::string error;
    notice_ = SaveScreen(image_, path, &error) ? "screenshot saved: " + path : error;
    notice_until_ = SDL_GetTicks() + kNoticeMs;
    std::fprintf(stderr, "palmtop: %s\n", notice_.c_str());
}

} // namespace front
