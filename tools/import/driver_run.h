#pragma once
// The reader's driver on a headless machine, playing one module: the module loaded as the
// reader loads it (at most what four reads of FFF0h bytes take, into a block of its own
// after the reader's start-up memory layout), then InitDevice, LoadModule and SetRate. What
// the tools learn about the driver's timing and pitch, they learn from this driver.

#include <cstdint>
#include <memory>
#include <vector>

#include "music/driver/driver.h"
#include "platform/headless/headless_host.h"
#include "platform/machine.h"

namespace import {

class DriverRun {
 public:
  // `play_count` as LoadModule takes it: 0 repeats the song for ever.
  DriverRun(const std::vector<uint8_t>& module, uint16_t rate_hz, uint16_t device_port = 0x378,
            uint16_t play_count = 0);
  DriverRun(const DriverRun&) = delete;
  DriverRun& operator=(const DriverRun&) = delete;

  music::driver::Driver& driver() { return driver_; }
  // Interrupts a second: 1,193,182 / the timer divisor, unrounded.
  double interrupt_hz() const;

  // Plays the song from its start until its play count runs out, without keeping the
  // output, and returns the samples one pass takes: those played, and the last row, which
  // the driver reads as it stops (at most about `limit`).
  uint64_t samples_until_stop(uint64_t limit);

 private:
  platform::HeadlessHost host_;
  platform::Machine machine_;
  music::driver::Driver driver_;
};

// The driver's arithmetic at one rate, as its own code does it: the row length an A
// parameter gives and the bytes of sample each note byte plays per second of output.
class DriverClock {
 public:
  explicit DriverClock(uint16_t rate_hz);

  uint16_t rate_hz() const { return rate_hz_; }
  double interrupt_hz() const { return interrupt_hz_; }
  // Output samples of one row (five ticks) after A p; p from 1 to 255.
  uint32_t row_samples(uint8_t parameter) const;
  // Sample bytes played per second while the voice has this period (0 if it stands still).
  double period_bytes_per_second(uint16_t period) const;
  // The same for a note byte of the period table.
  double note_bytes_per_second(uint8_t note) const;

 private:
  uint16_t rate_hz_;
  double interrupt_hz_ = 0;
  uint8_t k_ = 0;
};

}  // namespace import
