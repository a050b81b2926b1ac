#include "tools/import/tracker_tuning.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "tools/import/tracker_song.h"

namespace import {
namespace {

// ProTracker's periods of its lowest octave (C-1 to B-1), rows by finetune 0 to 7, then -8
// to -1; each octave up halves them. (ProTracker's own table rounds some notes of its two
// upper octaves to whole periods, up to 4 cents away; players and this table halve.)
// clang-format off
constexpr std::array<std::array<uint16_t, 12>, 16> kProTrackerPeriods = {{
    {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453},
    {850, 802, 757, 715, 674, 637, 601, 567, 535, 505, 477, 450},
    {844, 796, 752, 709, 670, 632, 597, 563, 532, 502, 474, 447},
    {838, 791, 746, 704, 665, 628, 592, 559, 528, 498, 470, 444},
    {832, 785, 741, 699, 660, 623, 588, 555, 524, 495, 467, 441},
    {826, 779, 736, 694, 655, 619, 584, 551, 520, 491, 463, 437},
    {820, 774, 730, 689, 651, 614, 580, 547, 516, 487, 460, 434},
    {814, 768, 725, 684, 646, 610, 575, 543, 513, 484, 457, 431},
    {907, 856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480},
    {900, 850, 802, 757, 715, 675, 636, 601, 567, 535, 505, 477},
    {894, 844, 796, 752, 709, 670, 632, 597, 563, 532, 502, 474},
    {887, 838, 791, 746, 704, 665, 628, 592, 559, 528, 498, 470},
    {881, 832, 785, 741, 699, 660, 623, 588, 555, 524, 494, 467},
    {875, 826, 779, 736, 694, 655, 619, 584, 551, 520, 491, 463},
    {868, 820, 774, 730, 689, 651, 614, 580, 547, 516, 487, 460},
    {862, 814, 768, 725, 684, 646, 610, 575, 543, 513, 484, 457},
}};
// clang-format on
constexpr int kProTrackerOctave1 = 4;  // the octave (of libxmp's) that ProTracker calls 1
constexpr double kBasePeriod = 428;    // the period of the base note, C-2 there

// Scream Tracker 3's periods of octave 0 (times 2), C to B; a note's period is this,
// times 8,363 x 32 / (C2 speed x 2^octave), truncated; it plays at 8,363 x 1712 / period.
constexpr std::array<uint32_t, 12> kScreamTrackerPeriods = {1712, 1616, 1524, 1440, 1356, 1280,
                                                            1208, 1140, 1076, 1016, 960,  907};
constexpr double kC2Base = 8363;
constexpr int kFinetuneSteps = 128;           // libxmp's finetune unit: 1/128 semitone
constexpr int kFastTrackerFinetuneShift = 3;  // Fast Tracker 2 keeps sixteenths of a semitone

}  // namespace

std::optional<double> tracker_pitch(TrackerFamily family, int key, int transpose, int finetune) {
  switch (family) {
    case TrackerFamily::kAmiga: {
      const int note = key + transpose;
      if (note < 0) {
        return std::nullopt;
      }
      const int row = (finetune / 16) & 15;  // libxmp keeps ProTracker's -8..7 times 16
      const double period =
          kProTrackerPeriods[static_cast<size_t>(row)][static_cast<size_t>(note % 12)] *
          std::exp2(kProTrackerOctave1 - note / 12);
      return kBasePitch + 12 * std::log2(kBasePeriod / period);
    }
    case TrackerFamily::kScreamTracker3: {
      // libxmp holds the C2 speed as transpose and finetune, cut towards zero to 1/128
      // semitone: the middle of that step.
      const int steps = transpose * kFinetuneSteps + finetune;
      const double c2spd =
          kC2Base * std::exp2((steps + (steps >= 0 ? 0.5 : -0.5)) / kFinetuneSteps / 12);
      const int octave = key / 12;
      if (key < 0 || octave > 10) {
        return std::nullopt;
      }
      const uint64_t scaled = static_cast<uint64_t>(std::lround(c2spd)) << octave;
      const uint64_t period =
          scaled == 0 ? 0
                      : static_cast<uint64_t>(kC2Base) * 32 *
                            kScreamTrackerPeriods[static_cast<size_t>(key % 12)] / scaled;
      if (period == 0) {
        return std::nullopt;
      }
      return kBasePitch + 12 * std::log2(kScreamTrackerPeriods[0] / static_cast<double>(period));
    }
    case TrackerFamily::kFastTracker2: {
      const int sixteenths = finetune >> kFastTrackerFinetuneShift;
      return key + transpose + sixteenths / 16.0;
    }
    case TrackerFamily::kOther:
      break;
  }
  return std::nullopt;
}

}  // namespace import
