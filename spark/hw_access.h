// The palmtop's hardware as spark reaches it: the system controller behind
// ports 22h/23h, the BIOS data area, the charge timer and the palmtop BIOS
// services of interrupts 15h, 10h and 16h.
#pragma once

#include "platform/machine/hardware.h"

#include <cstdint>

namespace spark {

// The BIOS data area and the charge timer: hw::bda, hw::kChargeTimerSeg.

// Interrupts and services (the palmtop's own int 15h ones: hw::kSvc...).
inline constexpr uint8_t kIntVideo = 0x10;
inline constexpr uint8_t kIntSystem = 0x15;
inline constexpr uint8_t kIntKeyboard = 0x16;
inline constexpr uint8_t kSvcReadKey = 0x00; // int 16h AH: wait for a key, no echo
inline constexpr uint8_t kSvcSetMode = 0x00;
inline constexpr uint8_t kSvcSetZoom = 0xD0;

// Video modes and the zoom codes of int 10h function D0h.
inline constexpr uint8_t kModeBw = 2;
inline constexpr uint8_t kModeCga = 3;
inline constexpr uint8_t kModeMda = 7;
inline constexpr uint8_t kZoomCga80x25 = 0x03;
inline constexpr uint8_t kZoomCga40x25 = 0x83;

// A timer tick lasts 55 ms.
inline constexpr int32_t kMsPerTick = 55;

uint8_t ReadHwReg(uint8_t index);
void WriteHwReg(uint8_t index, uint8_t value);

void DisableInts();
void EnableInts();

// Disables interrupts and sets register 87h to 0A0h. Returns the selected
// register number in the low byte and 87h's previous contents in the high.
uint16_t Reg87Begin();
// Puts register 87h's contents and the selection back; enables interrupts.
void Reg87End(uint16_t saved);

void SetChargeTimer(int16_t seconds);
uint32_t ReadChargeTimer();
void FastCharge();
void SlowCharge();

void CursorKeysOn();
void CursorKeysOff();
void ArrowKeysOn();
void ArrowKeysOff();

// Power-off time-out; 0 seconds means none.
void SetTimeOut(int32_t seconds);

// 0 when the machine is no HP 100LX or 200LX, else 100 or 200.
int CheckPalmtop();

void CallIntAhAl(uint8_t ah, uint8_t al, uint8_t interrupt);
void CallIntAxBx(uint8_t interrupt, uint16_t ax, uint16_t bx);

void SetVideoMode(uint8_t mode);
void SetZoom(uint8_t zoom);

uint8_t BiosByte(uint16_t offset);
uint16_t BiosWord(uint16_t offset);
// Light sleep byte: 0 on, 1 off.
void SetLightSleep(bool on);

// Waits for one key without echo.
void WaitAnyKey();

} // namespace spark
