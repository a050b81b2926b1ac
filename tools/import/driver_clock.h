#pragma once
// The driver's arithmetic at one rate, taken from the driver itself (rig::ModulePlayer): what
// the converter learns about the driver's timing and pitch, it learns here.

#include <cstdint>

namespace import {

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
