// The keyboard ring as the front end sees it: keys go in here and come out
// through int 16h. Every access holds the machine lock.
#pragma once

#include "platform/machine/image.h"

#include <cstdint>

namespace machine {

// Stores a key at the tail of the ring; a full ring drops it (returns false).
bool PushKey(Image& image, uint16_t code);
// The key Ctrl+Break leaves in the ring: no character, no scan code.
inline constexpr uint16_t kBreakMark = 0x0000;
// Ctrl+Break, as the PC's keyboard handler takes it: the ring emptied
// with 0000h put in it, bit 7 of 0040:0071 set, and int 1Bh called
// (Image::ctrl_break, for the program in front or DOS to take).
void CtrlBreak(Image& image);
// The shift state at 0040:0017 as a PC's keyboard handler keeps it: the
// Shift, Ctrl and Alt keys held and the lock keys on.
namespace shift {
inline constexpr uint8_t kRightShift = 0x01, kLeftShift = 0x02, kCtrl = 0x04, kAlt = 0x08;
inline constexpr uint8_t kScrollLock = 0x10, kNumLock = 0x20, kCapsLock = 0x40;
inline constexpr uint8_t kInsert = 0x80;
// Of 0040:0096: which of Ctrl and Alt held is the right one.
inline constexpr uint8_t kRightCtrl = 0x04, kRightAlt = 0x08;
} // namespace shift
// Sets the shift state: `flags` as 0040:0017 holds them (Insert is kept as
// it was), `right` the right-hand Ctrl and Alt among those held; the left
// ones are 0040:0018's bits 0 and 1.
void SetShiftState(Image& image, uint8_t flags, uint8_t right = 0);

// Takes the key at the head; false when the ring is empty.
bool TakeKey(Image& image, uint16_t* code);
// The key at the head, left in place.
bool PeekKey(Image& image, uint16_t* code);
int KeysBuffered(Image& image);

// Blocks until a key can be taken (without spinning) and takes it.
uint16_t WaitKey(Image& image);
// Waits, as a reader that wants a key, until one is there or `timeout_ms`
// passed; leaves it in the ring. Whether a key is there.
bool AwaitKey(Image& image, int timeout_ms);

// True when a live program waits in a keyboard read and the ring is empty:
// the moment a key script delivers its next key.
bool KeyWanted(Image& image);
// A counter bumped whenever a reader starts to wait. Read it, test
// KeyWanted, then WaitKeyWanted(seen) sleeps until a reader came since.
uint32_t WantSeq(Image& image);
void WaitKeyWanted(Image& image, uint32_t seen, int timeout_ms);
// Wakes whoever sleeps in WaitKeyWanted, to look again (a front end that
// stops its watcher).
void WakeKeyWanted(Image& image);

} // namespace machine
