// The palmtop's beep in the window: a short tone through SDL audio at the
// volume of controller register 1Eh (bits 7-6: off, low, medium, high).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace front {

inline constexpr int kBeepRate = 22050; // samples a second
inline constexpr int kBeepHz = 1000;
inline constexpr int kBeepMs = 100;

// The samples of one beep at the volume register's setting; none when off.
std::vector<int16_t> BeepSamples(uint8_t volume_register);

// Sounds beeps on the host's audio device, opened at the first one. With
// no device the beeps are silent, as on a palmtop with the volume off.
class Beeper {
  public:
    Beeper() = default;
    ~Beeper();
    Beeper(const Beeper&) = delete;
    Beeper& operator=(const Beeper&) = delete;

    void Sound(uint8_t volume_register);

  private:
    SDL_AudioDeviceID device_ = 0;
    bool failed_ = false;
};

} // namespace front
