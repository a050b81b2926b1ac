#pragma once
// What the music tests read of a driver (rig::DriverMachine's) and how they step it tick by
// tick through the offline per-sample path.

#include <cstddef>
#include <cstdint>

#include "music/driver/driver.h"

namespace vxtest {

// Renders up to and including the sample after which the next `n` ticks run.
inline void run_ticks(music::driver::Driver& driver, int n) {
  for (int t = 0; t < n; ++t) {
    const uint32_t countdown = driver.sequencer().state().samples_to_tick;
    for (uint32_t i = 0; i < (countdown == 0 ? 65536u : countdown); ++i) {
      driver.render_sample();
    }
  }
}
inline const music::driver::SequencerState& state(const music::driver::Driver& driver) {
  return driver.sequencer().state();
}
inline const music::driver::VoiceStaging& staged(const music::driver::Driver& driver, int channel) {
  return driver.sequencer().staging()[static_cast<size_t>(channel)];
}
inline const music::driver::Voice& voice(const music::driver::Driver& driver, int channel) {
  return driver.mixer().voices()[static_cast<size_t>(channel)];
}

}  // namespace vxtest
