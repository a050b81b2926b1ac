#include "tools/import/driver_clock.h"

#include "music/driver/sequencer.h"
#include "tools/rig/module_player.h"

namespace import {

DriverClock::DriverClock(uint16_t rate_hz) : rate_hz_(rate_hz) {
  rig::ModulePlayer player({}, rate_hz);
  interrupt_hz_ = player.interrupt_hz();
  k_ = player.driver().sequencer().state().k;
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
