#pragma once
// A copy of a sample as the driver plays it: resampled by the copy's ratio (windowed-sinc,
// libsamplerate), signed 8-bit mono, its loop at its end.

#include <cstdint>
#include <vector>

#include "tools/import/pitch_plan.h"
#include "tools/import/tracker_song.h"

namespace import {

struct DriverSample {
  std::vector<uint8_t> bytes;  // signed 8-bit
  int loop_start = -1;         // -1: no loop; a loop runs to the end of the bytes
};

DriverSample convert_sample(const TrackerSample& sample, const SampleCopy& copy);

}  // namespace import
