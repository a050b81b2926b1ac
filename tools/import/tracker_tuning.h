#pragma once
// The pitch each tracker plays a note at, where libxmp's description keeps the note but
// but not the tracker's rounding: ProTracker's periods (its table, by finetune), Scream
// Tracker 3's integer periods from the C2 speed, Fast Tracker 2's finetune in sixteenths of
// a semitone. A module plays at these pitches in the trackers and in the players that
// follow them; the difference from equal temperament is up to 6 cents.

#include <optional>

namespace import {

enum class TrackerFamily { kAmiga, kScreamTracker3, kFastTracker2, kOther };

// A note's key (0-based, 60 = C-5, the base) with the transpose and finetune libxmp gives its
// sample (finetune in 1/128 semitone): the bytes a second the tracker plays the sample at,
// relative to the base rate of kBasePitch; nothing where no rounding of the tracker applies.
std::optional<double> tracker_pitch(TrackerFamily family, int key, int transpose, int finetune);

}  // namespace import
