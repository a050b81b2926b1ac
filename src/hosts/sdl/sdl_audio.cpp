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

#include "hosts/audio_buffer.h"
#include "hosts/sdl/quiet_audio_libraries.h"
#include "os/write_all.h"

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

// The volume, 0 to 256, on unsigned 8-bit samples.
void scale_samples(uint8_t* samples, size_t n, int gain) {
  if (gain == 256) {
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    samples[i] = static_cast<uint8_t>(128 + (static_cast<int>(samples[i]) - 128) * gain / 256);
  }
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
  pulse_.reset();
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
  const int gain = silent ? 0 : volume_ * 256 / 100;
  if (gain_.exchange(gain, std::memory_order_relaxed) != gain && pulse_open_) {
    pulse_->rescale();  // what the server holds, at the new volume
  }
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
  scale_samples(stream, static_cast<size_t>(len), audio.gain_.load(std::memory_order_relaxed));
  if (audio.stats_.enabled()) {
    audio.stats_.callback_done(start, clock_ns(CLOCK_MONOTONIC));
  }
}

void SdlAudio::fill(uint8_t* out, size_t n) {
  if (!thread_raised_.exchange(true, std::memory_order_relaxed)) {
    raise_this_thread();
  }
  if (silenced_.load(std::memory_order_acquire)) {
    std::memset(out, 128, n);
    return;
  }
  pull_(out, n);
}

void SdlAudio::scale(uint8_t* samples, size_t n) {
  scale_samples(samples, n, gain_.load(std::memory_order_relaxed));
}

void SdlAudio::answered(uint64_t start_ns, uint64_t end_ns) {
  if (stats_.enabled()) {
    stats_.callback_done(start_ns, end_ns);
  }
}

void SdlAudio::underflow() {
  if (stats_.enabled()) {
    stats_.server_underflow();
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

bool SdlAudio::sdl_audio_ready() {
  if (SDL_WasInit(SDL_INIT_AUDIO)) {
    return true;
  }
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The device's thread runs the music (a millisecond or so per buffer) with real-time
  // priority where the system grants it (directly or through RealtimeKit), so that a
  // busy machine does not starve it into gaps; elsewhere it runs as before.
  SDL_SetHint(SDL_HINT_THREAD_FORCE_REALTIME_TIME_CRITICAL, "1");
  quiet_audio_libraries();
  return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

bool SdlAudio::pulse_wanted() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  if (driver == nullptr || driver[0] == '\0') {
    return true;  // SDL tries PulseAudio first
  }
  // The first driver SDL would try (SDL takes a list separated by commas).
  const std::string first = std::string(driver).substr(0, std::string(driver).find(','));
  return SDL_strcasecmp(first.c_str(), "pulseaudio") == 0 ||
         SDL_strcasecmp(first.c_str(), "pulse") == 0;
}

bool SdlAudio::open_pulse() {
  if (!pulse_wanted()) {
    return false;
  }
  if (pulse_ != nullptr && pulse_->lost()) {
    pulse_.reset();  // a connection that failed is not tried again
  }
  if (pulse_ == nullptr) {
    pulse_ = PulseOutput::connect();
    if (pulse_ == nullptr) {
      return false;
    }
  }
  const uint32_t request = buffer_ > 0
                               ? static_cast<uint32_t>(std::clamp(buffer_, kMinAudioBufferSamples,
                                                                  kMaxAudioBufferSamples))
                               : rate_hz_ * PulseOutput::kDefaultRequestMs / 1000;
  if (stats_.enabled()) {
    // Before the output's thread may answer: one request's play time.
    stats_.stream_started(static_cast<uint64_t>(request) * 1000000000u / rate_hz_);
  }
  if (!pulse_->open(rate_hz_, request, *this)) {
    pulse_.reset();
    return false;
  }
  pulse_open_ = true;
  return true;
}

void SdlAudio::close_pulse() {
  if (pulse_open_) {
    pulse_->close();
    pulse_open_ = false;
  }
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
  if (open_pulse() || open_sdl_device()) {
    had_device_ = true;
    return true;
  }
  return false;
}

bool SdlAudio::open_sdl_device() {
  if (!sdl_audio_ready()) {
    return false;
  }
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
  return true;
}

bool SdlAudio::reopen_device() {
  if (open_device()) {
    return true;
  }
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    return false;
  }
  finish_closing();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  if (!open_sdl_device()) {
    return false;
  }
  had_device_ = true;
  return true;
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
  if (pulse_open_ && pulse_->lost()) {
    // The sound server went away, or ended our stream: as a removed device, the song goes on
    // where it is on whatever is there now.
    close_pulse();
    pulse_.reset();
    if (open_device()) {
      say_once(said_replaced_,
               "vellaxo: the audio device went away; playing on the default one.\n");
      return;
    }
    start_replacing();
    return;
  }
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
  if (pulse_open_) {
    // Silent at once: ending the stream drops what the server holds. Closing returns once
    // the output's thread is done with `pull_`.
    silenced_.store(true, std::memory_order_release);
    close_pulse();
    if (stats_.enabled()) {
      os::write_all(STDERR_FILENO, "vellaxo: audio stopped at realtime " +
                                       std::to_string(clock_ns(CLOCK_REALTIME)) + " ns\n");
    }
  }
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
