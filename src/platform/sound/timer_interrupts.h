#pragma once
// The timer interrupt, run on the host's audio thread. While the INT 08h vector holds a
// handler other than the BIOS's and timer channel 0 has been given a divisor (other than
// the standard 65,536), the host plays audio at 1,193,182 / divisor Hz (rounded); for
// every sample the audio thread runs the installed INT 08h handler once, with the
// machine's InterruptLock held, and plays the sound card's level after it. When the vector
// goes back to the BIOS handler, or the divisor back to 65,536, host audio stops.
//
// The lock is taken for a chunk of samples at a time, so the main flow's "interrupts
// disabled" sections (starting and stopping playback) are never kept waiting long. A host
// without an audio device runs nothing: the music is then silent and does not advance.
//
// Stopping from the main flow happens at once, while the main flow may hold the lock: the
// audio thread, waiting for the lock, sees the stop and gives up its buffer. A handler that
// puts the BIOS vector back from inside the interrupt (a song that ends) cannot stop the
// host's stream from its own thread; the stream then plays the held level until the main
// flow next changes the timer.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/timer.h"

namespace platform {

class Host;
class InterruptLock;
class SoundCard;

class TimerInterrupts {
 public:
  static constexpr size_t kChunkSamples = 64;

  // `int08` and `bios_int08` are the machine's INT 08h vector and the BIOS's own handler.
  TimerInterrupts(Host& host, const Pit& pit, InterruptLock& interrupts, const SoundCard& card,
                  const InterruptVector& int08, const InterruptVector& bios_int08)
      : host_(host),
        pit_(pit),
        interrupts_(interrupts),
        card_(card),
        int08_(int08),
        bios_int08_(bios_int08) {}
  ~TimerInterrupts();
  TimerInterrupts(const TimerInterrupts&) = delete;
  TimerInterrupts& operator=(const TimerInterrupts&) = delete;

  // The INT 08h vector or timer channel 0 changed.
  void update();

  // The rate host audio runs at, 0 when it does not run.
  uint32_t rate_hz() const { return running_rate_hz_; }
  // The rate the timer asks for, 0 for none.
  uint32_t wanted_rate_hz() const { return wanted_rate_hz_; }

 private:
  void pull(uint8_t* out, size_t count);
  void stop_host_audio();

  Host& host_;
  const Pit& pit_;
  InterruptLock& interrupts_;
  const SoundCard& card_;
  const InterruptVector& int08_;
  const InterruptVector& bios_int08_;
  uint32_t channel0_writes_seen_ = 0;
  uint32_t divisor_ = 65536;
  uint32_t wanted_rate_hz_ = 0;
  uint32_t running_rate_hz_ = 0;
  std::atomic<bool> in_handler_{false};
  std::atomic<bool> stopping_{false};
};

}  // namespace platform
