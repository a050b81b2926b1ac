#pragma once
// The pitch of a steady tone in rendered sound: rising crossings of its centre line,
// interpolated between samples, counted over a stretch. For tests and benchmarks that hold
// one rendering against another or against what a format defines.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vxtest {

// Cycles a second of `x` (samples at `rate_hz`, centred on `centre`) from sample `from` to
// `to`; 0 when fewer than two crossings lie there.
template <typename T>
double crossing_frequency(const std::vector<T>& x, size_t from, size_t to, double rate_hz,
                          double centre) {
  double first = -1;
  double last = -1;
  int crossings = 0;
  for (size_t i = from + 1; i < std::min(to, x.size()); ++i) {
    const double a = static_cast<double>(x[i - 1]) - centre;
    const double b = static_cast<double>(x[i]) - centre;
    if (a < 0 && b >= 0) {
      const double t = static_cast<double>(i - 1) + a / (a - b);
      first = first < 0 ? t : first;
      last = t;
      ++crossings;
    }
  }
  return crossings > 1 ? (crossings - 1) * rate_hz / (last - first) : 0;
}

}  // namespace vxtest
