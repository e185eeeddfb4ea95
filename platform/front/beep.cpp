#include "platform/front/beep.h"

#include "platform/machine/hardware.h"

namespace front {
namespace {

// Square-wave amplitudes of the four settings.
constexpr int16_t kAmplitude[4] = {0, 2000, 6000, 14000};
constexpr uint32_t kMostQueued = kBeepRate * kBeepMs / 1000 * 2 * 3; // bytes: three beeps

} // namespace

std::vector<int16_t> BeepSamples(uint8_t volume_register) {
    const int16_t amplitude = kAmplitude[volume_register >> hw::kVolumeShift];
    if (amplitude == 0) return {};
    std::vector<int16_t> samples(kBeepRate * kBeepMs / 1000);
    const int half = kBeepRate / kBeepHz / 2;
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (i / half) % 2 ? static_cast<int16_t>(-amplitude) : amplitude;
    return samples;
}

Beeper::~Beeper() {
    if (device_) SDL_CloseAudioDevice(device_);
    if (device_ || failed_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Beeper::Sound(uint8_t volume_register) {
    const std::vector<int16_t> samples = BeepSamples(volume_register);
    if (samples.empty() || failed_) return;
    if (!device_) {
        SDL_AudioSpec want{}, have{};
        want.freq = kBeepRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 1024;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
            (device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0)) == 0) {
            failed_ = true;
            return;
        }
        SDL_PauseAudioDevice(device_, 0);
    }
    // A program beeping in a loop is heard as a run of beeps, never a
    // backlog that goes on after it stopped.
    if (SDL_GetQueuedAudioSize(device_) > kMostQueued) return;
    SDL_QueueAudio(device_, samples.data(), static_cast<uint32_t>(samples.size() * 2));
}

} // namespace front
