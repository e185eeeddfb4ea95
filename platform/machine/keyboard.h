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
