#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/sdl/terminal.h"

namespace platform {
namespace {

uint64_t clock_ns(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

}  // namespace

SdlAudio::SdlAudio() {
  const char* stats = std::getenv("VX_AUDIO_STATS");
  stats_.set_enabled(stats != nullptr && std::strcmp(stats, "1") == 0);
}

SdlAudio::~SdlAudio() {
  stop();
  if (stats_.enabled()) {
    write_all(STDERR_FILENO, stats_.summary());
  }
}

uint16_t SdlAudio::buffer_samples(uint32_t rate_hz) {
  uint16_t samples = 128;
  while (samples < 512 && samples * 2u <= rate_hz / 50) {
    samples = static_cast<uint16_t>(samples * 2);
  }
  return samples;
}

void SdlAudio::callback(void* self, uint8_t* stream, int len) {
  auto& audio = *static_cast<SdlAudio*>(self);
  if (!audio.stats_.enabled()) {
    audio.pull_(stream, static_cast<size_t>(len));
    return;
  }
  const uint64_t start = clock_ns(CLOCK_MONOTONIC);
  audio.pull_(stream, static_cast<size_t>(len));
  audio.stats_.callback_done(start, clock_ns(CLOCK_MONOTONIC));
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
  if (stats_.enabled()) {
    stats_.stream_started(static_cast<uint64_t>(want.samples) * 1000000000u / rate_hz);
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::stop() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);  // waits for a running callback to finish
    device_ = 0;
    if (stats_.enabled()) {
      // When the sound stopped, for measuring the music button's latency from outside.
      write_all(STDERR_FILENO, "vellaxo: audio closed at realtime " +
                                   std::to_string(clock_ns(CLOCK_REALTIME)) + " ns\n");
    }
  }
  pull_ = nullptr;
}

}  // namespace platform
