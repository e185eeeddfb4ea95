// The palmtop's graphics services (interrupt 5Fh) by their function
// numbers in AH, as the services, the emulator's INT 5Fh adapter and the
// toolkit that calls them all name them. The registers of each are in
// platform/gfx/service.h. No host header: the toolkit includes it.
#pragma once

#include <cstdint>

namespace graphics {

inline constexpr uint8_t kInterrupt = 0x5F;

inline constexpr uint8_t kSetMode = 0x00; // the machine's: also the BIOS mode byte
inline constexpr uint8_t kMask = 0x01;
inline constexpr uint8_t kClip = 0x04;
inline constexpr uint8_t kRectangle = 0x05;
inline constexpr uint8_t kLine = 0x06;
inline constexpr uint8_t kPoint = 0x07;
inline constexpr uint8_t kMoveTo = 0x08;
inline constexpr uint8_t kColour = 0x09;
inline constexpr uint8_t kRule = 0x0A;
inline constexpr uint8_t kLineType = 0x0B;
inline constexpr uint8_t kGetImage = 0x0D;
inline constexpr uint8_t kPutImage = 0x0E;
inline constexpr uint8_t kText = 0x0F;
inline constexpr uint8_t kFontAddress = 0x10;
inline constexpr uint8_t kSelectFont = 0x11;
inline constexpr uint8_t kScroll = 0x12;

} // namespace graphics
