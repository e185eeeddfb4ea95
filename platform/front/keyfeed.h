// Key delivery from a key script: a key goes into the keyboard buffer only
// when the buffer is empty and a program waits for one, so a run takes the
// same course every time, however fast its programs are.
#pragma once

#include "platform/front/keyscript.h"
#include "platform/machine/image.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace front {

class KeyFeed {
  public:
    // `shot` writes a screenshot and says why when it cannot.
    using Shot = std::function<bool(const std::string& path, std::string* error)>;

    KeyFeed(machine::Image& image, std::vector<ScriptStep> steps, bool advance_clock, Shot shot)
        : image_(image), steps_(std::move(steps)), advance_clock_(advance_clock),
          shot_(std::move(shot)) {}

    enum class Result {
        kIdle,      // nobody waits for a key, or the buffer still holds one
        kDelivered, // a waiting program got the next key
        kOut,       // a program waits and the script has no key left
    };
    // When a program waits: takes the screenshots due now, then delivers the
    // next key, or Ctrl+Break (with a fixed clock, the clock moves on one
    // second).
    Result Step();

    // How many keys were delivered.
    size_t delivered() const { return delivered_; }

    // Screenshots that could not be written, one message each.
    const std::vector<std::string>& errors() const { return errors_; }

  private:
    machine::Image& image_;
    std::vector<ScriptStep> steps_;
    size_t next_ = 0;
    size_t delivered_ = 0;
    bool advance_clock_;
    Shot shot_;
    std::vector<std::string> errors_;
};

} // namespace front
