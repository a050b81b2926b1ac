#pragma once
// The sound output: unsigned 8-bit mono samples at the machine's sample rate, pulled on the
// output's thread. Where SDL would play through PulseAudio (SDL_AUDIODRIVER unset or
// "pulseaudio") and a server answers, the samples go to it by libpulse (PulseOutput): the
// server asks for 200 ms at a time, so the output's thread wakes about 10 times a second, not
// SDL's 50 to 90. Elsewhere an SDL audio device takes them, converting to whatever the
// device plays; its buffer holds 60 to 72 ms, enough to play without gaps on PulseAudio and
// PipeWire. Stopping silences at once: the PulseAudio stream is ended, which drops what the
// server holds; the SDL device is silenced and closed on a thread of its own (closing waits
// for the device's thread to finish a buffer, which the machine does not wait for, and drops
// what the sound server still holds). So the music button is heard at once whatever the
// buffer. A device that goes away is replaced by the
// default one, going on where the song was; when none can be opened at once (a sound server
// restarting), the default one is tried again every kRetryIntervalUs for kRetryForUs, and
// again for as long when the music is next switched on. Whether the sound came back is said
// on standard error once it is known, each outcome once per run (a device that comes and
// goes does not fill the terminal). Volume and mute scale the samples on their way out; the
// song goes on while muted. Through PulseAudio a change of volume also rewrites what the
// server still holds, so that it is heard at once.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>

#include "hosts/sdl/audio_stats.h"
#include "hosts/sdl/pulse_output.h"

namespace hosts {

// How the sound starts out, from the settings.
struct AudioSetup {
  int volume = 100;  // 0 to 100 percent
  bool muted = false;
  // While the window is not focused, the sound is muted too.
  bool mute_unfocused = false;
  // Samples per device buffer (through PulseAudio: per request of the server); 0: as
  // buffer_samples picks (through PulseAudio: 200 ms).
  int buffer = 0;
};

class SdlAudio : private PulseOutput::Source {
 public:
  using Pull = std::function<void(uint8_t*, size_t)>;

  // VX_AUDIO_STATS=1 in the environment turns on the timing counters (see AudioStats): each
  // stop prints when the device was closed, the end prints the counters.
  explicit SdlAudio(const AudioSetup& setup);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Opens the device and starts pulling. False when there is no audio device; says so on
  // standard error once, and does not look for a device again.
  bool start(uint32_t rate_hz, Pull pull);
  // Returns once `pull` will not be called again; the device is closed in the background.
  void stop();
  // Waits for a device being closed in the background; before SDL's audio is shut down.
  void finish_closing();

  // Samples per device buffer: `wanted` (within audio_buffer.h's range) when not 0, else
  // the multiple of 256 just above 60 ms, up to 8192 (1536 at 22,096 Hz: 70 ms).
  static uint16_t buffer_samples(uint32_t rate_hz, int wanted = 0);
  int buffer() const { return buffer_; }

  // The device `id` went away (SDL_AUDIODEVICEREMOVED): when it is ours, the default device
  // is opened in its place, at once or by `retry_lost_device`.
  void device_removed(uint32_t id);
  // Called often from the main thread (at every look at the input): tries the default
  // device again while a lost one is being replaced, and reports the outcome once.
  void retry_lost_device();
  // Whether a lost device is being replaced (for the tests).
  bool replacing_lost_device() const { return lost_since_us_ != 0; }
  // When `retry_lost_device` next tries (monotonic microseconds, hosts::monotonic_us);
  // UINT64_MAX while no device is being replaced. A sound server going away wakes the main
  // thread itself (event_wake.h).
  uint64_t next_retry_us() const { return lost_since_us_ != 0 ? next_try_us_ : UINT64_MAX; }

  static constexpr uint64_t kRetryIntervalUs = 250000;
  static constexpr uint64_t kRetryForUs = 5000000;

  // The user's keys: 0 to 100 percent, and mute.
  void set_volume(int percent);
  int volume() const { return volume_; }
  void set_muted(bool muted);
  bool muted() const { return muted_; }
  // While the window is not focused, and `mute_unfocused` was set up, the sound is muted too.
  void set_focused(bool focused);
  bool mute_unfocused() const { return mute_unfocused_; }

  const AudioStats& stats() const { return stats_; }
  // Whether the music plays through libpulse (PulseOutput) rather than an SDL device.
  bool through_pulse() const { return pulse_open_; }

 private:
  static void callback(void* self, uint8_t* stream, int len);
  // The machine's samples, or silence once stopped; on the output's thread.
  void render(uint8_t* out, size_t n);
  // PulseOutput::Source, on the PulseAudio output's thread.
  void fill(uint8_t* out, size_t n) override;
  void scale(uint8_t* samples, size_t n) override;
  void answered(uint64_t start_ns, uint64_t end_ns) override;
  void underflow() override;
  // Whether to try libpulse first: SDL_AUDIODRIVER unset or naming pulseaudio.
  static bool pulse_wanted();
  bool open_pulse();
  bool open_sdl_device();
  bool sdl_audio_ready();
  void close_pulse();
  void no_device();
  bool open_device();
  // A device went away, or none could be opened after one had been: tries for a while.
  void start_replacing();
  // Opens the default device again; failing that, starts SDL's audio afresh and tries once
  // more, since a sound server that went away may have taken SDL's connection with it.
  bool reopen_device();
  void update_gain();

  uint32_t device_ = 0;
  std::unique_ptr<PulseOutput> pulse_;  // connected to the server; kept while it answers
  bool pulse_open_ = false;             // a stream of `pulse_` plays
  uint32_t rate_hz_ = 0;
  int buffer_ = 0;
  Pull pull_;
  int volume_ = 100;
  bool muted_ = false;
  bool focused_ = true;
  bool mute_unfocused_ = false;
  static void say_once(bool& said, std::string_view message);
  bool said_replaced_ = false;
  bool said_not_replaced_ = false;
  bool had_device_ = false;     // a device was open at some time in this run
  uint64_t lost_since_us_ = 0;  // monotonic; 0: no lost device being replaced
  uint64_t next_try_us_ = 0;
  std::atomic<int> gain_{256};  // 0 to 256, read on the audio thread
  // Set by stop: the callback gives silence from then on without pulling.
  std::atomic<bool> silenced_{false};
  std::thread closing_;                     // closes the previous device
  std::atomic<bool> thread_raised_{false};  // the device's thread has asked for its priority
  bool no_device_ = false;
  AudioStats stats_;  // written only on the audio thread while a device is open
};

}  // namespace hosts
