#include "spark/hw_access.h"

#include "platform/machine/pc.h"

namespace spark {

uint8_t ReadHwReg(uint8_t index) {
    const uint8_t selected = pc::InPort(hw::kPortIndex);
    pc::OutPort(hw::kPortIndex, index);
    const uint8_t value = pc::InPort(hw::kPortData);
    pc::OutPort(hw::kPortIndex, selected);
    return value;
}

void WriteHwReg(uint8_t index, uint8_t value) {
    const uint8_t selected = pc::InPort(hw::kPortIndex);
    pc::OutPort(hw::kPortIndex, index);
    pc::OutPort(hw::kPortData, value);
    pc::OutPort(hw::kPortIndex, selected);
}

void DisableInts() {
    pc::Disable();
}
void EnableInts() {
    pc::Enable();
}

uint16_t Reg87Begin() {
    DisableInts();
    const uint8_t selected = pc::InPort(hw::kPortIndex);
    pc::OutPort(hw::kPortIndex, hw::reg::kTimerGuard);
    const uint8_t previous = pc::InPort(hw::kPortData);
    pc::OutPort(hw::kPortData, hw::kTimerGuardValue);
    return pc::Word(previous, selected);
}

// Register 87h gets its previous contents back, so the store leaves the
// controller as it found it.
void Reg87End(uint16_t saved) {
    pc::OutPort(hw::kPortIndex, hw::reg::kTimerGuard);
    pc::OutPort(hw::kPortData, pc::Hi(saved));
    pc::OutPort(hw::kPortIndex, pc::Lo(saved));
    EnableInts();
}

void SetChargeTimer(int16_t seconds) {
    const uint16_t saved = Reg87Begin();
    const auto ticks = static_cast<uint32_t>(int32_t{seconds} * 1000 / kMsPerTick);
    pc::PokeW(hw::kChargeTimerSeg, hw::kChargeTimerOff, static_cast<uint16_t>(ticks));
    pc::PokeW(hw::kChargeTimerSeg, hw::kChargeTimerOff + 2, static_cast<uint16_t>(ticks >> 16));
    Reg87End(saved);
}

uint32_t ReadChargeTimer() {
    return pc::PeekW(hw::kChargeTimerSeg, hw::kChargeTimerOff) |
           uint32_t{pc::PeekW(hw::kChargeTimerSeg, hw::kChargeTimerOff + 2)} << 16;
}

void FastCharge() {
    const uint8_t charge = ReadHwReg(hw::reg::kCharge);
    if (charge & hw::kChargeFast) return;
    SetChargeTimer(0);
    WriteHwReg(hw::reg::kCharge, charge | hw::kChargeFast);
}

void SlowCharge() {
    const uint8_t charge = ReadHwReg(hw::reg::kCharge);
    if (charge & hw::kChargeFast) WriteHwReg(hw::reg::kCharge, charge & ~hw::kChargeFast);
}

namespace {

// Key mode values 0-3: bit 0 arrow keys off, bit 1 cursor keys off. Each
// change maps only the two values it applies to; others, also above 3, stay.
void ChangeKeyMode(uint8_t from_a, uint8_t to_a, uint8_t from_b, uint8_t to_b) {
    const uint8_t mode = pc::PeekB(hw::kBiosSeg, hw::bda::kKeyMode);
    if (mode == from_a) pc::PokeB(hw::kBiosSeg, hw::bda::kKeyMode, to_a);
    if (mode == from_b) pc::PokeB(hw::kBiosSeg, hw::bda::kKeyMode, to_b);
}

} // namespace

void CursorKeysOn() {
    ChangeKeyMode(2, 0, 3, 1);
}
void CursorKeysOff() {
    ChangeKeyMode(0, 2, 1, 3);
}
void ArrowKeysOn() {
    ChangeKeyMode(1, 0, 3, 2);
}
void ArrowKeysOff() {
    ChangeKeyMode(0, 1, 2, 3);
}

// One tick more than s x 1000 / 55, so that t x 55 / 1000 gives s back.
void SetTimeOut(int32_t seconds) {
    const auto ticks = static_cast<uint16_t>(seconds == 0 ? 0 : seconds * 1000 / kMsPerTick + 1);
    pc::PokeW(hw::kBiosSeg, hw::bda::kTimeOut2, ticks);
    pc::PokeW(hw::kBiosSeg, hw::bda::kTimeOut1, ticks);
}

int CheckPalmtop() {
    pc::Regs r;
    r.ax = hw::kSvcIdentify;
    pc::Int86(kIntSystem, r);
    if (r.bx != hw::kHpSignature || r.cx != hw::kIdLx) return 0;
    return pc::Hi(r.dx) != 0 ? 200 : 100;
}

void CallIntAhAl(uint8_t ah, uint8_t al, uint8_t interrupt) {
    pc::Regs r;
    r.ax = pc::Word(ah, al);
    pc::Int86(interrupt, r);
}

void CallIntAxBx(uint8_t interrupt, uint16_t ax, uint16_t bx) {
    pc::Regs r;
    r.ax = ax;
    r.bx = bx;
    pc::Int86(interrupt, r);
}

void SetVideoMode(uint8_t mode) {
    CallIntAhAl(kSvcSetMode, mode, kIntVideo);
}
void SetZoom(uint8_t zoom) {
    CallIntAhAl(kSvcSetZoom, zoom, kIntVideo);
}

uint8_t BiosByte(uint16_t offset) {
    return pc::PeekB(hw::kBiosSeg, offset);
}
uint16_t BiosWord(uint16_t offset) {
    return pc::PeekW(hw::kBiosSeg, offset);
}
void SetLightSleep(bool on) {
    pc::PokeB(hw::kBiosSeg, hw::bda::kLightSleep, on ? 0 : 1);
}

void WaitAnyKey() {
    CallIntAhAl(kSvcReadKey, 0, kIntKeyboard);
}

} // namespace spark
