#include "driver_run.h"

#include <algorithm>

#include "music/music.h"
#include "platform/timer.h"

namespace import {
namespace {

// The reader's own program block after its start-up, so that the module lands where the
// reader puts it.
constexpr uint16_t kReaderParagraphs = 4096;

double interrupts_per_second(uint16_t divisor) {
  return static_cast<double>(platform::Pit::kInputHz) / (divisor == 0 ? 65536.0 : divisor);
}

}  // namespace

DriverRun::DriverRun(const std::vector<uint8_t>& module, uint16_t rate_hz, uint16_t device_port,
                     uint16_t play_count)
    : machine_(host_), driver_(machine_) {
  machine_.dos().memory().resize(machine_.dos().get_psp(), kReaderParagraphs);
  const auto block = machine_.dos().memory().allocate(music::kModuleParagraphs);
  // The reader's layout always has room for the module; were it ever short, the driver
  // plays the empty block it gets.
  const size_t size =
      block.ok() ? std::min<size_t>(module.size(), music::driver::kMaxModuleBytes) : 0;
  std::copy(module.begin(), module.begin() + static_cast<std::ptrdiff_t>(size),
            machine_.memory().data() + platform::RealMemory::linear(block.segment, 0));
  driver_.init_device(device_port);
  driver_.load_module(block.segment, play_count);
  driver_.set_rate(rate_hz);
}

double DriverRun::interrupt_hz() const {
  return interrupts_per_second(driver_.clock().timer_divisor);
}

uint64_t DriverRun::samples_until_stop(uint64_t limit) {
  std::vector<uint8_t> scratch(65536);
  driver_.start_playback();
  uint64_t samples = 0;
  while (driver_.playing() && samples < limit) {
    // Up to and including the sample after which the next tick runs, so that a stop is
    // seen on the sample it happens.
    const uint16_t countdown = driver_.sequencer().state().samples_to_tick;
    const size_t n = countdown == 0 ? scratch.size() : countdown;
    driver_.render(scratch.data(), n);
    samples += n;
  }
  driver_.stop_playback();
  if (samples < limit) {
    // The driver stops as it reads the song's last row: that row still counts.
    samples += music::driver::kTicksPerRow * driver_.sequencer().state().samples_per_tick;
  }
  return samples;
}

DriverClock::DriverClock(uint16_t rate_hz) : rate_hz_(rate_hz) {
  DriverRun run({}, rate_hz);
  interrupt_hz_ = run.interrupt_hz();
  k_ = run.driver().sequencer().state().k;
}

uint32_t DriverClock::row_samples(uint8_t parameter) const {
  const uint16_t tick = music::driver::tempo_samples_per_tick(parameter, k_);
  return music::driver::kTicksPerRow * (tick == 0 ? 65536u : tick);
}

double DriverClock::period_bytes_per_second(uint16_t period) const {
  const music::driver::Step step = music::driver::period_to_step(period, rate_hz_);
  return (step.integer + step.fraction / 65536.0) * interrupt_hz_;
}

double DriverClock::note_bytes_per_second(uint8_t note) const {
  return period_bytes_per_second(music::driver::period_of(note));
}

}  // namespace import
