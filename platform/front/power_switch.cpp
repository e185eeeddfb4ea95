#include "platform/front/power_switch.h"

#include "platform/machine/power.h"

namespace front {

bool PowerSwitch::Asked(bool at_prompt, const std::string& program) {
    if (at_prompt) return true;
    // A close while a notice is unanswered, or right after the taker could
    // not save, is asked about: the user may switch off all the same.
    const bool notice = !notice_out_ && !unsaved_;
    notice_out_ = unsaved_ = false;
    if (notice && machine::NoticeTakerWaits(image_) && machine::SendPowerOffNotice(image_)) {
        notice_out_ = true;
        return false;
    }
    return display_.ConfirmSwitchOff(program);
}

bool PowerSwitch::Answered() {
    if (!notice_out_) return false;
    switch (machine::LastAnswer(image_)) {
    case machine::PowerAnswer::kNone: return false;
    case machine::PowerAnswer::kSaved: return true;
    case machine::PowerAnswer::kUnsaved: break;
    }
    notice_out_ = false;
    unsaved_ = true;
    display_.StaysOn("not switched off: the program could not save its work");
    return false;
}

} // namespace front
