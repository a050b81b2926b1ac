#pragma once
// Which copies of each sample the converted module carries, and which note byte plays each
// of the original's notes. The driver plays every instrument on one pitch scale, its period
// table, whose semitones are unevenly tuned; a sample resampled by a ratio r sounds at the
// table's pitch divided by r. For each sample the plan picks as few ratios as it can such
// that every note the song plays with that sample has a note byte within the tolerance of
// its own pitch; each ratio is one copy (one instrument of the 31).

#include <cstdint>
#include <map>
#include <vector>

#include "driver_run.h"
#include "tracker_song.h"

namespace import {

struct SampleCopy {
  int sample = 0;
  double ratio = 1;        // bytes of the copy per byte of the original
  int loop_repeats = 1;    // the loop is repeated this often, so that its length scales exactly
  int loop_bytes = 0;      // the copy's loop length (0 without a loop)
  bool shortened = false;  // resampled down to fit the limits
};

struct NoteChoice {
  int copy = -1;
  uint8_t note = 0;        // the driver's note byte
  double error_cents = 0;  // the driver's pitch less the original's
};

class PitchPlan {
 public:
  std::vector<SampleCopy> copies;
  double worst_error_cents = 0;

  // The copy and note byte for a note of `sample` at `pitch` (semitones, kBasePitch at the
  // base rate); copy -1 for a pitch the plan was not made with.
  NoteChoice choose(int sample, double pitch) const;

  std::map<std::pair<int, long>, NoteChoice> choices;
};

// Rounds a pitch to the plan's resolution (1/1000 semitone).
long pitch_key(double pitch);

// The pitches (semitones) each sample is started at in the song.
using NotesBySample = std::map<int, std::vector<double>>;

// `tolerance_cents`: the pitch difference to stay within; `size_scale`: at most this many
// bytes of copy per byte of original (below 1 to make room).
PitchPlan plan_pitches(const NotesBySample& notes, const std::vector<TrackerSample>& samples,
                       double base_hz, const DriverClock& clock, double tolerance_cents,
                       double size_scale);

}  // namespace import
