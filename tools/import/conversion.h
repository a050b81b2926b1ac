#pragma once
// A whole conversion: one pass of the song walked, its channels picked or folded into the
// four voices, the pitch plan fitted into the driver's 31 instruments and what the module
// has room for after its patterns, the copies made, the module built, and one pass of it
// measured through the driver.

#include <cstdint>
#include <vector>

#include "tools/import/driver_song.h"
#include "tools/import/pitch_plan.h"
#include "tools/import/tracker_song.h"
#include "tools/import/voice_allocation.h"

namespace import {

struct Conversion {
  enum class Outcome {
    kDone,
    kNoRows,          // the song plays no rows
    kTooManySamples,  // more samples play notes than the driver has instruments
    kDoesNotFit,      // the copies fit neither the instruments nor the bytes
  };
  Outcome outcome = Outcome::kDone;
  TrackerSong song;
  std::vector<ChannelNotes> folded;  // per original channel, when the voices were folded
  size_t samples_with_notes = 0;
  PitchPlan plan;
  DriverSong module;
  double pass_seconds = 0;      // one pass of the converted song through the driver
  double original_seconds = 0;  // of the original: the part the module holds
  double interrupt_hz = 0;
};

// `chosen`: at most four channels (0-based), or none to fold every channel into the four
// voices; `rate_hz`: the rate the reader plays at; `subsong`: which of the module's songs
// (0-based).
Conversion convert_module(TrackerModule& module, const std::vector<int>& chosen, uint16_t rate_hz,
                          double longest_pass_seconds = kLongestPassSeconds, int subsong = 0);

}  // namespace import
