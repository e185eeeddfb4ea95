// Closing the display is switching the palmtop off, and nothing is lost:
// the interpreter at its prompt goes off at once; a program that takes
// power-off notices (the launcher at its key wait) saves first and answers;
// any other program may be editing, so the user is asked, and so is a user
// who closes again after the taker could not save.
#pragma once

#include "platform/front/display.h"
#include "platform/machine/image.h"

#include <string>

namespace front {

class PowerSwitch {
  public:
    PowerSwitch(machine::Image& image, Display& display) : image_(image), display_(display) {}

    // The user asked to switch off; true when the palmtop goes off now.
    // `at_prompt`: the first interpreter waits at its prompt; `program`:
    // the one in front, for the question.
    bool Asked(bool at_prompt, const std::string& program);
    // While a notice is out: true once its taker has saved; told "stays
    // on" to the display when it could not.
    bool Answered();

  private:
    machine::Image& image_;
    Display& display_;
    bool notice_out_ = false;
    bool unsaved_ = false; // the last notice's taker could not save
};

} // namespace front
