// A front end that shows the palmtop while it runs and takes the user's
// keys: the window. The runner's core calls it between its other work.
#pragma once

namespace front {

class Display {
  public:
    virtual ~Display() = default;
    // Shows the screen and takes what the user did within `wait_ms`;
    // false once the user has closed the display.
    virtual bool Step(int wait_ms) = 0;
};

} // namespace front
