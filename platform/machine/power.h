// Switching the palmtop off from outside, as its power key does: a program
// that keeps work in memory (the launcher with an edited menu) asks for a
// notice while it waits for a key, and answers once it has saved.
//
// Programs reach this through int 15h, AH = E0h (this BIOS's own):
//   AL = 0  takes no more notices
//   AL = 1  the calling program takes notices while it waits for a key
//   AL = 2  answer to the notice: BL = 1 saved, BL = 2 could not save
// The notice itself is the key kPowerOffKey in the keyboard ring.
#pragma once

#include "platform/machine/image.h"

#include <cstdint>

namespace machine {

inline constexpr uint16_t kPowerOffKey = 0xFF00;

enum class PowerAnswer : uint8_t { kNone = 0, kSaved = 1, kUnsaved = 2 };

// Who takes notices: `pid`, or 0 for no one.
void TakeNotices(Image& image, int32_t pid);
void Answer(Image& image, PowerAnswer answer);

// True when the program that takes notices waits for a key right now, with
// nothing typed ahead: a notice is read at once.
bool NoticeTakerWaits(Image& image);
// Clears the last answer and types the notice.
bool SendPowerOffNotice(Image& image);
PowerAnswer LastAnswer(Image& image);

} // namespace machine
