#pragma once
// Which copies of each sample the converted module carries, and which note byte plays each
// of the original's notes. The driver plays every instrument on one pitch scale, its period
// table, whose semitones are unevenly tuned; a sample resampled by a ratio r sounds at the
// table's pitch divided by r. For each sample the plan picks as few ratios as it can such
// that every note the song plays with that sample has a note byte within a tolerance of its
// own pitch; each ratio is one copy (one of the driver's 31 instruments). Samples start at
// the finest tolerance; while the copies need more instruments or bytes than the module
// has, the sample that costs most is given a wider one. Short of bytes, length and rate go
// before pitch: once a wider tolerance would pass 10 cents, the longest samples are
// resampled down step by step (to an eighth of their rate at most) before any tolerance
// widens further; when even one copy each is too much, all are resampled down.

#include <cstdint>
#include <map>
#include <vector>

#include "tools/import/driver_clock.h"
#include "tools/import/tracker_song.h"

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

// Rounds a pitch to the plan's resolution (1/1000 semitone).
long pitch_key(double pitch);

// The pitches (semitones) each sample is started at in the song.
using NotesBySample = std::map<int, std::vector<double>>;

class PitchPlan {
 public:
  std::vector<SampleCopy> copies;
  std::map<std::pair<int, long>, NoteChoice> choices;
  double worst_error_cents = 0;
  bool fits = false;  // within the instruments and bytes it was given
  // The samples resampled down to make room, with the share of their rate they keep.
  std::map<int, double> rate_kept;

  // The copy and note byte for a note of `sample` at `pitch` (semitones, kBasePitch at the
  // base rate); copy -1 for a pitch the plan was not made with.
  NoteChoice choose(int sample, double pitch) const;
  // The bytes the copies take in the module, each padded as the module pads it.
  size_t bytes(const std::vector<TrackerSample>& samples) const;
  // The notes (sample, pitch key) played more than `limit_cents` off, the worst first: an
  // octave wrong is named before a few cents.
  std::vector<std::pair<int, long>> notes_off(double limit_cents) const;
};

// The plan for at most `instruments` copies of at most `bytes` bytes in all.
PitchPlan plan_pitches(const NotesBySample& notes, const std::vector<TrackerSample>& samples,
                       double base_hz, const DriverClock& clock, size_t instruments, size_t bytes);

}  // namespace import
