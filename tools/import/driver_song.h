#pragma once
// The converted module: the song's rows as the driver's patterns, in the order one pass
// plays them. Each played row becomes a driver row (or several, when it lasts longer than
// the driver's longest row) whose A effect gives it the row length nearest to the
// original's, the rounding carried on to the next row so that the pass keeps its length.
// Rows are cut into patterns where the original moves to another order position or jumps;
// each pattern that ends early ends with a C, and patterns that come out the same are
// stored once. Notes play the copy and note byte the pitch plan chose, every volume the
// original sets at a row's start is written into that row, and within a row volume and
// pitch follow the original as the driver's D, E and F slides, arpeggios as J.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/import/driver_clock.h"
#include "tools/import/pitch_plan.h"
#include "tools/import/sample_convert.h"
#include "tools/import/tracker_song.h"

namespace import {

struct DriverSong {
  std::vector<uint8_t> module;
  int patterns = 0;
  int positions = 0;
  bool too_long = false;      // the pass did not fit the order list or the patterns
  double seconds_kept = 0;    // of the original pass, what the positions hold
  int effects_given_way = 0;  // slides left out where the tempo or a pattern's end needed the slot
};

DriverSong build_driver_song(const TrackerSong& song, const PitchPlan& plan,
                             const std::vector<DriverSample>& copies, const DriverClock& clock);

}  // namespace import
