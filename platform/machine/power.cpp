#include "platform/machine/power.h"

#include "platform/machine/keyboard.h"
#include "platform/machine/lock.h"

#include <cstring>

namespace machine {
namespace {

uint8_t* At(Image& img, uint16_t off) {
    return &img.low[kBiosSeg * 16 + off];
}

int32_t Taker(Image& img) {
    int32_t pid;
    std::memcpy(&pid, At(img, bda::kNoticeTaker), sizeof pid);
    return pid;
}

} // namespace

void TakeNotices(Image& img, int32_t pid) {
    Locked hold(img);
    std::memcpy(At(img, bda::kNoticeTaker), &pid, sizeof pid);
}

void Answer(Image& img, PowerAnswer answer) {
    Locked hold(img);
    *At(img, bda::kNoticeAnswer) = static_cast<uint8_t>(answer);
}

bool NoticeTakerWaits(Image& img) {
    if (KeysBuffered(img) != 0) return false;
    Locked hold(img);
    const int32_t taker = Taker(img);
    if (!ProcessAlive(taker)) return false;
    for (int32_t pid : img.key_waiters)
        if (pid == taker) return true;
    return false;
}

bool SendPowerOffNotice(Image& img) {
    Answer(img, PowerAnswer::kNone);
    return PushKey(img, kPowerOffKey);
}

PowerAnswer LastAnswer(Image& img) {
    Locked hold(img);
    const uint8_t answer = *At(img, bda::kNoticeAnswer);
    return answer <= static_cast<uint8_t>(PowerAnswer::kUnsaved) ? static_cast<PowerAnswer>(answer)
                                                                 : PowerAnswer::kNone;
}

} // namespace machine
