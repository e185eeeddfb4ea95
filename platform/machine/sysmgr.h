// The System Manager's service numbers (interrupt 7Eh) and its answers, as
// the machine's services, the emulator's INT 7Eh adapter and the programs
// that call them all name them. No host header: the toolkit includes it.
#pragma once

#include <cstdint>

namespace sysmgr {

// The clipboard: open it, begin a content under an owner's name, add named
// representations and write their bytes, or find one and read from it.
inline constexpr uint16_t kClipOpen = 0x4701;
inline constexpr uint16_t kClipClose = 0x4702;
inline constexpr uint16_t kClipNew = 0x4703;      // name: the content's owner
inline constexpr uint16_t kClipBeginRep = 0x4705; // name: the representation's
inline constexpr uint16_t kClipEndRep = 0x4706;
inline constexpr uint16_t kClipFindRep = 0x4708; // name, out index, out length
inline constexpr uint16_t kClipWrite = 0x4709;   // data, length
inline constexpr uint16_t kClipRead = 0x470A;    // index, offset, data, length

// The high byte all the clipboard's services share.
inline constexpr uint16_t kClipGroup = 0x4700;
inline constexpr uint16_t kGroupMask = 0xFF00;

// What a service answers in AX.
inline constexpr uint16_t kOk = 0;
inline constexpr uint16_t kFail = 1;
inline constexpr uint16_t kNoService = 0xFFFF; // no System Manager, or no such service

// The representation text travels under.
inline constexpr char kTextRep[] = "TEXT";

} // namespace sysmgr
