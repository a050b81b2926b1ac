#include "hosts/sdl/sdl_audio.h"

#include <SDL.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hosts/sdl/audio_buffer.h"
#include "hosts/sdl/quiet_audio_libraries.h"
#include "hosts/sdl/terminal.h"

namespace hosts {
namespace {

// Low among real-time priorities: above every ordinary thread, below the sound server's.
constexpr int kAudioPriority = 5;
// The least the device buffer holds by default.
constexpr uint32_t kBufferMs = 60;

uint64_t clock_ns(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

// Real-time priority for the calling thread (the device's), where the system's limits
// allow it; SDL asks RealtimeKit first, which needs a session bus. Otherwise it stays as
// it is.
void raise_this_thread() {
  sched_param param{};
  int policy = SCHED_OTHER;
  if (pthread_getschedparam(pthread_self(), &policy, &param) != 0 || policy == SCHED_RR ||
      policy == SCHED_FIFO) {
    return;
  }
  param.sched_priority = std::min(kAudioPriority, sched_get_priority_max(SCHED_RR));
  pthread_setschedparam(pthread_self(), SCHED_RR, &param);
}

}  // namespace

SdlAudio::SdlAudio(const AudioSetup& setup)
    : buffer_(setup.buffer),
      volume_(std::clamp(setup.volume, 0, 100)),
      muted_(setup.muted),
      mute_unfocused_(setup.mute_unfocused) {
  update_gain();
  const char* stats = std::getenv("VX_AUDIO_STATS");
  stats_.set_enabled(stats != nullptr && std::strcmp(stats, "1") == 0);
}

SdlAudio::~SdlAudio() {
  stop();
  finish_closing();
  if (stats_.enabled()) {
    os::write_all(STDERR_FILENO, stats_.summary());
  }
}

uint16_t SdlAudio::buffer_samples(uint32_t rate_hz, int wanted) {
  if (wanted > 0) {
    return static_cast<uint16_t>(
        std::clamp(wanted, kMinAudioBufferSamples, kMaxAudioBufferSamples));
  }
  // The multiple of 256 just above 60 ms: shorter buffers gave gaps on a loaded machine
  // under PulseAudio (bench/sound-metrics), longer ones let the music button take longer
  // than 50 ms to be heard.
  const uint32_t at_least = rate_hz * kBufferMs / 1000;
  const uint32_t samples = (at_least / 256 + 1) * 256;
  return static_cast<uint16_t>(std::clamp<uint32_t>(samples, 256, 8192));
}

void SdlAudio::update_gain() {
  const bool silent = muted_ || (mute_unfocused_ && !focused_);
  gain_.store(silent ? 0 : volume_ * 256 / 100, std::memory_order_relaxed);
}

void SdlAudio::set_volume(int percent) {
  volume_ = std::clamp(percent, 0, 100);
  update_gain();
}

void SdlAudio::set_muted(bool muted) {
  muted_ = muted;
  update_gain();
}

void SdlAudio::set_focused(bool focused) {
  focused_ = focused;
  update_gain();
}

void SdlAudio::callback(void* self, uint8_t* stream, int len) {
  auto& audio = *static_cast<SdlAudio*>(self);
  if (!audio.thread_raised_.exchange(true, std::memory_order_relaxed)) {
    raise_this_thread();
  }
  if (audio.silenced_.load(std::memory_order_acquire)) {
    std::memset(stream, 128, static_cast<size_t>(len));  // unsigned 8-bit silence
    return;
  }
  const uint64_t start = audio.stats_.enabled() ? clock_ns(CLOCK_MONOTONIC) : 0;
  audio.pull_(stream, static_cast<size_t>(len));
  const int gain = audio.gain_.load(std::memory_order_relaxed);
  if (gain != 256) {
    for (int i = 0; i < len; ++i) {
      stream[i] = static_cast<uint8_t>(128 + (static_cast<int>(stream[i]) - 128) * gain / 256);
    }
  }
  if (audio.stats_.enabled()) {
    audio.stats_.callback_done(start, clock_ns(CLOCK_MONOTONIC));
  }
}

void SdlAudio::no_device() {
  if (!no_device_) {
    no_device_ = true;
    os::write_all(STDERR_FILENO, "vellaxo: no audio device; the music stays silent.\n");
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
    // The device's thread runs the music (a millisecond or so per buffer) with real-time
    // priority where the system grants it (directly or through RealtimeKit), so that a
    // busy machine does not starve it into gaps; elsewhere it runs as before.
    SDL_SetHint(SDL_HINT_THREAD_FORCE_REALTIME_TIME_CRITICAL, "1");
    quiet_audio_libraries();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      no_device();
      return false;
    }
  }
  pull_ = std::move(pull);
  rate_hz_ = rate_hz;
  if (open_device()) {
    return true;
  }
  if (had_device_) {
    // A device was there before (a sound server restarting): tried again for a while, the
    // song held where it is until then.
    start_replacing();
    return true;
  }
  pull_ = nullptr;
  no_device();
  return false;
}

void SdlAudio::finish_closing() {
  if (closing_.joinable()) {
    closing_.join();
  }
}

bool SdlAudio::open_device() {
  finish_closing();
  silenced_.store(false, std::memory_order_release);
  thread_raised_.store(false, std::memory_order_relaxed);  // a new device has a new thread
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(rate_hz_);
  want.format = AUDIO_U8;
  want.channels = 1;
  want.samples = buffer_samples(rate_hz_, buffer_);
  want.callback = &SdlAudio::callback;
  want.userdata = this;
  // No changes allowed: SDL converts our rate and format to the device's.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device_ == 0) {
    return false;
  }
  if (stats_.enabled()) {
    stats_.stream_started(static_cast<uint64_t>(want.samples) * 1000000000u / rate_hz_);
  }
  SDL_PauseAudioDevice(device_, 0);
  had_device_ = true;
  return true;
}

bool SdlAudio::reopen_device() {
  if (open_device()) {
    return true;
  }
  finish_closing();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    return false;
  }
  return open_device();
}

void SdlAudio::say_once(bool& said, std::string_view message) {
  if (!said) {
    said = true;
    os::write_all(STDERR_FILENO, message);
  }
}

void SdlAudio::start_replacing() {
  lost_since_us_ = std::max<uint64_t>(clock_ns(CLOCK_MONOTONIC) / 1000u, 1);
  next_try_us_ = lost_since_us_ + kRetryIntervalUs;
}

void SdlAudio::retry_lost_device() {
  if (lost_since_us_ == 0) {
    return;
  }
  const uint64_t now = clock_ns(CLOCK_MONOTONIC) / 1000u;
  if (now < next_try_us_) {
    return;
  }
  if (reopen_device()) {
    lost_since_us_ = 0;
    say_once(said_replaced_, "vellaxo: the audio device went away; playing on the default one.\n");
    return;
  }
  next_try_us_ = now + kRetryIntervalUs;
  if (now - lost_since_us_ >= kRetryForUs) {
    lost_since_us_ = 0;
    pull_ = nullptr;
    say_once(said_not_replaced_,
             "vellaxo: the audio device went away and none came back; the music stays silent "
             "(switching it off and on tries again).\n");
  }
}

void SdlAudio::device_removed(uint32_t id) {
  if (device_ == 0 || id != device_) {
    return;
  }
  // The callback's state (the song) lives in `pull_`: the new device goes on from there.
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  if (open_device()) {
    say_once(said_replaced_, "vellaxo: the audio device went away; playing on the default one.\n");
    return;
  }
  start_replacing();
}

void SdlAudio::stop() {
  if (device_ != 0) {
    // Silent at once, not played out: the music button is heard now, whatever the buffer.
    // Pausing returns once a running callback is done; from then on `pull_` is not called.
    silenced_.store(true, std::memory_order_release);
    SDL_PauseAudioDevice(device_, 1);
    if (stats_.enabled()) {
      // When the sound stopped, for measuring the music button's latency from outside.
      os::write_all(STDERR_FILENO, "vellaxo: audio stopped at realtime " +
                                       std::to_string(clock_ns(CLOCK_REALTIME)) + " ns\n");
    }
    // Closing drops what the sound server still holds, but first waits for the device's
    // thread to finish its buffer: the machine goes on meanwhile.
    finish_closing();
    closing_ = std::thread([device = device_] { SDL_CloseAudioDevice(device); });
    device_ = 0;
  }
  lost_since_us_ = 0;  // switched off: a lost device is not looked for any more
  pull_ = nullptr;
}

}  // namespace hosts
