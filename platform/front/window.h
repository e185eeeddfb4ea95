// The palmtop's window: shows the machine image's screen as the palmtop's
// display shows it (integer scaling, crisp pixels, a light LCD with dark
// pixels), types the host's keys into the BIOS keyboard buffer, bridges the
// System Manager's clipboard to the host's and saves screenshots.
#pragma once

#include "platform/front/clipboard_bridge.h"
#include "platform/front/display.h"
#include "platform/gfx/plane.h"
#include "platform/machine/image.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

namespace front {

struct WindowOptions {
    std::string shot_folder;    // where the screenshot key saves its PNG files
    bool advance_clock = false; // a fixed clock moves on one second per key, as in a key script
};

// Where the 640 x 200 display goes in an output of this size: the largest
// whole multiple that fits (at least 1), centred.
SDL_Rect FitDisplay(int output_w, int output_h);

class Window : public Display {
  public:
    // Opens the window. Null, with a one-line reason, when there is no
    // display. machine::Current() must be `image`.
    static std::unique_ptr<Window> Open(machine::Image& image, const WindowOptions& options,
                                        std::string* error);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles what happened within `wait_ms` and shows the screen; false
    // once the window was closed.
    bool Step(int wait_ms) override;

    std::string Title() const { return SDL_GetWindowTitle(window_); }

  private:
    Window(machine::Image& image, const WindowOptions& options, SDL_Window* window,
           SDL_Renderer* renderer, SDL_Texture* texture);

    void Handle(const SDL_Event& event);
    void Push(uint16_t code);
    void PasteFromHost();
    void Show(bool force);
    void UpdateTitle();
    void SaveScreenshot();

    machine::Image& image_;
    WindowOptions options_;
    SDL_Window* window_;
    SDL_Renderer* renderer_;
    SDL_Texture* texture_;
    ClipboardBridge clipboard_;

    // What the screen shown was drawn from: it is drawn anew only when this
    // changes.
    struct Source {
        uint8_t video_mode, zoom;
        bool cursor;
        machine::TextScreen text;
        gfx::Plane plane;
    };
    Source shown_{};
    bool shown_valid_ = false;
    bool closed_ = false;
    // A key that gave its code (or nothing) must not also type its text.
    bool take_text_ = false;
    std::string title_;
    std::string notice_;
    uint32_t notice_until_ = 0;
};

} // namespace front
