#pragma once
// A headless machine with a driver and a module built in the test, placed in memory.

#include <cstdint>

#include "music/driver/driver.h"
#include "music/module_builder.h"
#include "support/test_machine.h"

namespace vxtest {

struct DriverRig {
  static constexpr uint16_t kModuleSegment = 0x3000;

  void load(const ModuleBuilder& module, uint16_t rate_hz = 8000, uint16_t play_count = 0,
            uint16_t port = 0x378) {
    place(tm.machine.memory(), kModuleSegment, module.build());
    driver.init_device(port);
    driver.load_module(kModuleSegment, play_count);
    driver.set_rate(rate_hz);
  }
  // Renders up to and including the sample after which the next `n` ticks run.
  void ticks(int n) {
    for (int t = 0; t < n; ++t) {
      const uint32_t countdown = driver.sequencer().state().samples_to_tick;
      for (uint32_t i = 0; i < (countdown == 0 ? 65536u : countdown); ++i) {
        driver.render_sample();
      }
    }
  }
  const music::driver::SequencerState& state() const { return driver.sequencer().state(); }
  const music::driver::VoiceStaging& staged(int channel) const {
    return driver.sequencer().staging()[static_cast<size_t>(channel)];
  }
  const music::driver::Voice& voice(int channel) const {
    return driver.mixer().voices()[static_cast<size_t>(channel)];
  }

  TestMachine tm;
  music::driver::Driver driver{tm.machine};
};

// A looping instrument of `length` bytes, all `value`.
inline SampleDesc flat_sample(uint16_t length, uint8_t value, uint8_t volume = 64,
                              bool loop = true) {
  SampleDesc s;
  s.bytes.assign(length, value);
  s.loop_start = 0;
  s.loop_end = loop ? length : 0xFFFF;
  s.volume = volume;
  return s;
}

}  // namespace vxtest
