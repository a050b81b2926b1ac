#include "platform/sound/timer_interrupts.h"

#include <algorithm>
#include <mutex>
#include <thread>

#include "platform/machine.h"

namespace platform {

TimerInterrupts::~TimerInterrupts() {
  if (running_rate_hz_ != 0) {
    stop_host_audio();
  }
}

void TimerInterrupts::update() {
  const Pit& pit = machine_.pit();
  if (pit.writes(0) != channel0_writes_seen_) {
    channel0_writes_seen_ = pit.writes(0);
    divisor_ = pit.divisor(0);
  }
  const bool hooked = machine_.int08_vector() != machine_.bios_int08_vector();
  wanted_rate_hz_ = hooked && divisor_ != 65536 ? (Pit::kInputHz + divisor_ / 2) / divisor_ : 0;
  if (in_handler_.load() || wanted_rate_hz_ == running_rate_hz_) {
    return;  // from inside the interrupt the stream is left to the main flow
  }
  if (running_rate_hz_ != 0) {
    stop_host_audio();
  }
  if (wanted_rate_hz_ != 0 &&
      machine_.host().start_audio(wanted_rate_hz_,
                                  [this](uint8_t* out, size_t n) { pull(out, n); })) {
    running_rate_hz_ = wanted_rate_hz_;
  }
}

void TimerInterrupts::stop_host_audio() {
  stopping_.store(true);
  machine_.host().stop_audio();
  stopping_.store(false);
  running_rate_hz_ = 0;
}

void TimerInterrupts::pull(uint8_t* out, size_t count) {
  std::recursive_mutex& mutex = machine_.interrupts().mutex();
  size_t done = 0;
  while (done < count) {
    std::unique_lock<std::recursive_mutex> lock(mutex, std::try_to_lock);
    while (!lock.owns_lock()) {
      if (stopping_.load()) {
        std::fill(out + done, out + count, machine_.sound_card().level());
        return;
      }
      std::this_thread::yield();
      lock.try_lock();
    }
    const size_t chunk = std::min(kChunkSamples, count - done);
    const bool nested = in_handler_.exchange(true);
    for (size_t i = 0; i < chunk; ++i) {
      const InterruptVector handler = machine_.int08_vector();
      if (handler != machine_.bios_int08_vector() && handler.fn != nullptr) {
        handler.fn(handler.context);
      }
      out[done + i] = machine_.sound_card().level();
    }
    in_handler_.store(nested);
    done += chunk;
  }
}

}  // namespace platform
