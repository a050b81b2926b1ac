#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <unistd.h>

#include "platform/sdl/terminal.h"

namespace platform {

uint16_t SdlAudio::buffer_samples(uint32_t rate_hz) {
  uint16_t samples = 128;
  while (samples < 512 && samples * 2u <= rate_hz / 50) {
    samples = static_cast<uint16_t>(samples * 2);
  }
  return samples;
}

void SdlAudio::callback(void* self, uint8_t* stream, int len) {
  auto& audio = *static_cast<SdlAudio*>(self);
  audio.pull_(stream, static_cast<size_t>(len));
}

void SdlAudio::no_device() {
  if (!no_device_) {
    no_device_ = true;
    write_all(STDERR_FILENO, "vellaxo: no audio device; the music stays silent.\n");
  }
}

bool SdlAudio::start(uint32_t rate_hz, Pull pull) {
  stop();
  // Once without a device, always without: trying again only repeats the audio
  // libraries' complaints on standard error each time the music is switched on.
  if (no_device_ || !pull || rate_hz == 0) {
    return false;
  }
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      no_device();
      return false;
    }
  }
  pull_ = std::move(pull);
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(rate_hz);
  want.format = AUDIO_U8;
  want.channels = 1;
  want.samples = buffer_samples(rate_hz);
  want.callback = &SdlAudio::callback;
  want.userdata = this;
  // No changes allowed: SDL converts our rate and format to the device's.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device_ == 0) {
    pull_ = nullptr;
    no_device();
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::stop() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);  // waits for a running callback to finish
    device_ = 0;
  }
  pull_ = nullptr;
}

}  // namespace platform
