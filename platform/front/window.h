// The palmtop's window: shows the machine image's screen as the palmtop's
// display shows it (integer scaling, crisp pixels, a light LCD with dark
// pixels), types the host's keys into the BIOS keyboard buffer, bridges the
// System Manager's clipboard to the host's and saves screenshots.
#pragma once

#include "platform/front/beep.h"
#include "platform/front/clipboard_bridge.h"
#include "platform/front/display.h"
#include "platform/front/png.h"
#include "platform/front/screen.h"
#include "platform/gfx/plane.h"
#include "platform/machine/image.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace front {

struct WindowOptions {
    std::string shot_folder;    // where the screenshot key saves its PNG files
    bool advance_clock = false; // a fixed clock moves on one second per key, as in a key script
    int scale = 0;              // the first size, a whole multiple; 0: the largest that fits
    bool hints = true;          // the line of host-key hints under the display
    int cpu_speed = 0;          // DOS programs' pace, shown in the title; 0: unpaced
    Colours shot_colours = kBlackOnWhite;
    // Where the window's size and place are kept from run to run; none if empty.
    std::string geometry_file;
};

// The rows of the line of host-key hints under the display, before scaling.
inline constexpr int kHintRows = 10;

// Where the 640 x 200 display and the hint line under it go in an output
// of this size: the largest whole multiple that fits (at least 1), centred.
struct Layout {
    int scale;
    SDL_Rect display, hints; // hints is empty without the hint line
};
Layout FitScreen(int output_w, int output_h, bool hints);

// The first size of the window: the largest whole multiple of the display
// and its hint line that fits the usable area, at least 1.
int StartScale(int usable_w, int usable_h, bool hints);

// Where the window opens: its inside (without the window manager's frame)
// on the desktop, and one line for the user when the size or place kept
// from the last run, or the scale asked for, had to be brought inside the
// desktop of this start; empty when it was taken as it is.
struct Placement {
    SDL_Rect rect;
    std::string note;
};
// The window manager's frame around the inside, in pixels on each side.
struct Frame {
    int left = 0, right = 0, top = 0, bottom = 0;
};
// `kept`: the last run's size and place; `scale`: the one asked for, 0 for
// none; `desktops`: the usable area of each display, the primary first. The
// window fits a desktop with its frame.
Placement PlaceWindow(const std::optional<SDL_Rect>& kept, int scale, bool hints,
                      const std::vector<SDL_Rect>& desktops, const Frame& frame);

// The function key (1 to 10) whose label on the key bar of the palmtop's
// screen frame holds the display pixel (x, y); 0 elsewhere.
int FunctionKeyAt(int x, int y);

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
    // when the user asked to close the window.
    bool Step(int wait_ms) override;

    void Running(const std::string& program) override;
    bool ConfirmSwitchOff(const std::string& program) override;
    void StaysOn(const std::string& why) override;

    std::string Title() const { return SDL_GetWindowTitle(window_); }
    SDL_Window* sdl_window() const { return window_; }

  private:
    Window(machine::Image& image, const WindowOptions& options, SDL_Window* window,
           SDL_Renderer* renderer, SDL_Texture* texture, SDL_Texture* hints);

    void Handle(const SDL_Event& event);
    void Push(uint16_t code);
    void Break();
    void Click(int window_x, int window_y);
    void PasteFromHost();
    void Show(bool force);
    void ToggleFullScreen();
    void ToggleHints();
    void KeepGeometry();
    void UpdateTitle();
    void SaveScreenshot();
    void Notice(const std::string& text);

    machine::Image& image_;
    WindowOptions options_;
    SDL_Window* window_;
    SDL_Renderer* renderer_;
    SDL_Texture* texture_;
    SDL_Texture* hints_texture_;
    ClipboardBridge clipboard_;
    bool full_screen_ = false;
    bool by_hand_ = false; // full screen made by the window itself, not its manager
    SDL_Rect windowed_{};  // the size and place out of full screen
    std::string program_ = "COMMAND.COM";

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
    Shades screen_; // the grey of every pixel, as last drawn
    // Screens drawn anew since the window opened, for the benchmark's frame
    // rate (PALMTOP_FRAME_LOG names the file it reads them from).
    uint64_t frames_ = 0;
    uint32_t opened_ms_ = 0;
    Beeper beeper_;
    uint32_t beeps_heard_ = 0; // the machine's count of beeps when last sounded
    bool close_asked_ = false;
    // A key that gave its code (or nothing) must not also type its text.
    bool take_text_ = false;
    std::string title_;
    std::string notice_;
    uint32_t notice_until_ = 0;
};

} // namespace front
