// The palmtop's hardware as both its BIOS and the programs that drive it
// name it: the system controller behind ports 22h/23h with its registers
// and their bits, the power byte of the BIOS data area, and the palmtop's
// own interrupt 15h services. No host header: spark includes it.
#pragma once

#include <cstdint>

namespace hw {

// Ports of the system controller: index (selects a register) and data.
// Reading the index port gives the last selection back.
inline constexpr uint16_t kPortIndex = 0x22;
inline constexpr uint16_t kPortData = 0x23;

// Controller registers.
namespace reg {
inline constexpr uint8_t kVolume = 0x1E;     // bits 7-6: 0 off ... 3 high
inline constexpr uint8_t kSerial = 0x51;     // where the powered serial port is connected
inline constexpr uint8_t kCharge = 0x53;     // fast charging
inline constexpr uint8_t kTimerGuard = 0x87; // kTimerGuardValue while the charge timer is stored
} // namespace reg

inline constexpr int kVolumeShift = 6;
inline constexpr uint8_t kVolumeBits = 0xC0;
inline constexpr uint8_t kVolumeMedium = 2;
inline constexpr uint8_t kSerialInfrared = 0x01; // register 51h
inline constexpr uint8_t kSerialWire = 0x20;     // register 51h
inline constexpr uint8_t kChargeFast = 0x01;     // register 53h
inline constexpr uint8_t kTimerGuardValue = 0xA0;

// The BIOS data area (segment 0040h): the palmtop's own fields, which its
// BIOS keeps and spark reads and sets.
inline constexpr uint16_t kBiosSeg = 0x0040;
namespace bda {
inline constexpr uint16_t kVideoMode = 0x49;
inline constexpr uint16_t kKeyMode = 0x93; // bit 0 arrow keys off, bit 1 cursor keys off
inline constexpr uint16_t kMainBattery = 0x9A;
inline constexpr uint16_t kBackupBattery = 0x9B;
inline constexpr uint16_t kZoom = 0x9F;
inline constexpr uint16_t kTimeOut1 = 0xA1; // word: timer ticks
inline constexpr uint16_t kTimeOut2 = 0xA3; // word: timer ticks
inline constexpr uint16_t kPower = 0xD4;
inline constexpr uint16_t kLightSleep = 0xD6;
inline constexpr uint16_t kIndicators = 0xEB; // bits 7-6
} // namespace bda

// The 32-bit charge timer, low word first, in timer ticks.
inline constexpr uint16_t kChargeTimerSeg = 0x9000;
inline constexpr uint16_t kChargeTimerOff = 0xF848;

// The power byte, 0040:D4.
inline constexpr uint8_t kPowerCardLow = 0x04;
inline constexpr uint8_t kPowerChargeEnabled = 0x08;
inline constexpr uint8_t kPowerCharging = 0x10;
inline constexpr uint8_t kPowerFast = 0x20;
inline constexpr uint8_t kPowerNoAdapter = 0x40;
inline constexpr uint8_t kPowerNiCad = 0x80;

// The light sleep byte, 0040:D6.
inline constexpr uint8_t kLightSleepOff = 0x01;

// The palmtop's interrupt 15h services.
inline constexpr uint8_t kSvcVolume = 0x48;         // AH; AL 0..3
inline constexpr uint8_t kSvcSerialConnect = 0x49;  // AH; AL 0 wire, 1 infrared
inline constexpr uint8_t kSvcSerialPower = 0x4A;    // AH; AL 1 on, 0 off
inline constexpr uint8_t kSvcPowerGroup = 0x60;     // AH of the two below
inline constexpr uint16_t kSvcBatteryType = 0x6003; // AX; BX 0 alkaline, 1 NiCad
inline constexpr uint16_t kSvcCharging = 0x6004;    // AX; BX 0 disabled, 1 enabled
inline constexpr uint8_t kSvcPowerNotices = 0xE0;   // AH; this BIOS's power-off notices
inline constexpr uint16_t kSvcIdentify = 0x4DD4;    // AX; a palmtop answers BX 'HP'
inline constexpr uint16_t kHpSignature = 0x4850;    // "HP"
inline constexpr uint16_t kIdLx = 0x0102;           // CX of a 100LX or 200LX
inline constexpr uint16_t kId95 = 0x0101;           // CX of a 95LX

} // namespace hw
