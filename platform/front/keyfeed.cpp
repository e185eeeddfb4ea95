#include "platform/front/keyfeed.h"

#include "platform/machine/keyboard.h"

namespace front {

KeyFeed::Result KeyFeed::Step() {
    if (!machine::KeyWanted(image_)) return Result::kIdle;
    for (; next_ < steps_.size() && steps_[next_].kind == ScriptStep::Kind::Shot; ++next_) {
        std::string error;
        if (!shot_(steps_[next_].path, &error)) errors_.push_back(error);
    }
    if (next_ == steps_.size()) return Result::kOut;
    // The program that takes the key sees the clock already moved on.
    if (advance_clock_) ++image_.fixed_clock;
    const ScriptStep& step = steps_[next_++];
    if (step.kind == ScriptStep::Kind::Break)
        machine::CtrlBreak(image_);
    else
        machine::PushKey(image_, step.code); // the buffer is empty: it fits
    ++delivered_;
    return Result::kDelivered;
}

} // namespace front
