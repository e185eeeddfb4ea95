// Keyboard input: key codes from the BIOS keyboard service (interrupt 16h),
// scan code high and character low, and lists of key codes that the
// program pushes for itself and that are served first.
#pragma once

#include <cstdint>

inline constexpr int KSTACK_SLOTS = 10;

// Each slot points at the next unread code of one pushed list; the top
// slot is KStack[KStackPtr], and KStackPtr is -1 when none is pushed.
extern const uint16_t* KStack[KSTACK_SLOTS];
extern int16_t KStackPtr;

// Scan codes of the letter keys A to Z.
extern const uint8_t AltCodes[26];

uint16_t GetKey();
int KeyWaiting();
// pKeys ends with 0 and must stay valid until all its keys are taken.
void PushKeys(const uint16_t* pKeys);
uint16_t AltKey(unsigned char Letter);
