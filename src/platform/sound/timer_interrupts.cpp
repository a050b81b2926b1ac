#include "platform/sound/timer_interrupts.h"

#include <algorithm>
#include <mutex>
#include <thread>

#include "platform/host.h"
#include "platform/interrupt_lock.h"
#include "platform/sound/sound_card.h"

namespace platform {

TimerInterrupts::~TimerInterrupts() {
  if (running_rate_hz_ != 0) {
    stop_host_audio();
  }
}

void TimerInterrupts::update() {
  if (pit_.writes(0) != channel0_writes_seen_) {
    channel0_writes_seen_ = pit_.writes(0);
    divisor_ = pit_.divisor(0);
  }
  const bool hooked = int08_ != bios_int08_;
  wanted_rate_hz_ = hooked && divisor_ != 65536 ? (Pit::kInputHz + divisor_ / 2) / divisor_ : 0;
  if (in_handler_.load() || wanted_rate_hz_ == running_rate_hz_) {
    return;  // from inside the interrupt the stream is left to the main flow
  }
  if (running_rate_hz_ != 0) {
    stop_host_audio();
  }
  if (wanted_rate_hz_ != 0 &&
      host_.start_audio(wanted_rate_hz_, [this](uint8_t* out, size_t n) { pull(out, n); })) {
    running_rate_hz_ = wanted_rate_hz_;
  }
}

void TimerInterrupts::stop_host_audio() {
  stopping_.store(true);
  host_.stop_audio();
  stopping_.store(false);
  running_rate_hz_ = 0;
}

void TimerInterrupts::pull(uint8_t* out, size_t count) {
  std::recursive_mutex& mutex = interrupts_.mutex();
  size_t done = 0;
  while (done < count) {
    std::unique_lock<std::recursive_mutex> lock(mutex, std::try_to_lock);
    while (!lock.owns_lock()) {
      if (stopping_.load()) {
        std::fill(out + done, out + count, card_.level());
        return;
      }
      std::this_thread::yield();
      lock.try_lock();
    }
    const size_t chunk = std::min(kChunkSamples, count - done);
    const bool nested = in_handler_.exchange(true);
    for (size_t i = 0; i < chunk; ++i) {
      const InterruptVector handler = int08_;
      if (handler != bios_int08_ && handler.fn != nullptr) {
        handler.fn(handler.context);
      }
      out[done + i] = card_.level();
    }
    in_handler_.store(nested);
    done += chunk;
  }
}

}  // namespace platform
