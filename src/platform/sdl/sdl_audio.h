#pragma once
// The sound output: an SDL audio device fed unsigned 8-bit mono samples at the machine's
// sample rate. SDL converts to whatever the device plays. `pull` runs on SDL's audio
// thread; buffers are short so that starting and stopping are heard at once.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/sdl/audio_stats.h"

namespace platform {

class SdlAudio {
 public:
  using Pull = std::function<void(uint8_t*, size_t)>;

  // VX_AUDIO_STATS=1 in the environment turns on the timing counters (see AudioStats): each
  // stop prints when the device was closed, the end prints the counters.
  SdlAudio();
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Opens the device and starts pulling. False when there is no audio device; says so on
  // standard error once, and does not look for a device again.
  bool start(uint32_t rate_hz, Pull pull);
  // Returns once `pull` will not be called again.
  void stop();

  // Samples per device buffer: a power of two from 128 to 512, at most 20 ms where it can.
  static uint16_t buffer_samples(uint32_t rate_hz);

  const AudioStats& stats() const { return stats_; }

 private:
  static void callback(void* self, uint8_t* stream, int len);
  void no_device();

  uint32_t device_ = 0;
  Pull pull_;
  bool no_device_ = false;
  AudioStats stats_;  // written only on the audio thread while a device is open
};

}  // namespace platform
