#include "platform/front/keyfeed.h"

#include "platform/machine/keyboard.h"

namespace front {
namespace {

// The shift keys a key script holds with a key; the rest are lock keys.
constexpr uint8_t kHeld = machine::shift::kRightShift | machine::shift::kLeftShift |
                          machine::shift::kCtrl | machine::shift::kAlt;

} // namespace

KeyFeed::Result KeyFeed::Step() {
    if (!machine::KeyWanted(image_)) return Result::kIdle;
    for (; next_ < steps_.size() && steps_[next_].kind == ScriptStep::Kind::Shot; ++next_) {
        std::string error;
        if (!shot_(steps_[next_].path, &error)) errors_.push_back(error);
    }
    // Lock keys switch their light before the key that follows them.
    for (; next_ < steps_.size() && steps_[next_].kind == ScriptStep::Kind::Lock; ++next_) {
        const uint8_t state = image_.low[machine::kBiosSeg * 16 + machine::bda::kShiftFlags];
        machine::SetShiftState(image_, (state & ~kHeld) ^ steps_[next_].shifts);
    }
    if (next_ == steps_.size()) return Result::kOut;
    // The program that takes the key sees the clock already moved on.
    if (advance_clock_) ++image_.fixed_clock;
    const ScriptStep& step = steps_[next_++];
    if (step.kind == ScriptStep::Kind::Break)
        machine::CtrlBreak(image_);
    else {
        // The key's Shift, Ctrl and Alt are held until the next key.
        const uint8_t state = image_.low[machine::kBiosSeg * 16 + machine::bda::kShiftFlags];
        machine::SetShiftState(image_, static_cast<uint8_t>((state & ~kHeld) | step.shifts));
        machine::PushKey(image_, step.code); // the buffer is empty: it fits
    }
    ++delivered_;
    return Result::kDelivered;
}

} // namespace front
