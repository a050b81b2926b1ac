#pragma once
// Two renderings of one song held against each other, for the import bench: how far apart
// their pitch lies overall (the shift that best lines up their long-term spectra on a
// logarithmic scale), how alike their harmony is over time (chroma) and how alike their
// rhythm is (onsets). Both are mono floats at one rate, starting together.

#include <vector>

namespace vxbench {

struct SoundComparison {
  double pitch_shift_cents = 0;  // the second's pitch less the first's
  double chroma_similarity = 0;  // mean cosine of the frames' chroma vectors, 0..1
  double onset_correlation = 0;  // of the spectral flux, best within +-70 ms, -1..1
};

SoundComparison compare_sound(const std::vector<float>& first, const std::vector<float>& second,
                              double rate_hz);

}  // namespace vxbench
