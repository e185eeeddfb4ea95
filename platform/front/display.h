// A front end that shows the palmtop while it runs and takes the user's
// keys: the window. The runner's core calls it between its other work.
#pragma once

#include <string>

namespace front {

class Display {
  public:
    virtual ~Display() = default;
    // Shows the screen and takes what the user did within `wait_ms`; false
    // when the user asked to switch the palmtop off (closed the display).
    virtual bool Step(int wait_ms) = 0;
    // The program that runs in front now ("KESTREL.EXE"), for the title.
    virtual void Running(const std::string& program) = 0;
    // Asked before switching off while a program runs that may hold work
    // not yet saved; true to switch off all the same.
    virtual bool ConfirmSwitchOff(const std::string& program) = 0;
    // The palmtop stays on after all, and why.
    virtual void StaysOn(const std::string& why) = 0;
};

} // namespace front
